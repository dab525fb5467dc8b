#pragma once
// The absorption spectrum of a line list at a temperature as a standalone SVG
// picture, drawn as a database plot is read: one stick per line from the foot
// of the plot up to its intensity, the intensity on a log scale (cm/molecule)
// against the wavenumber (cm-1) rising to the right.
//
// The bands (the pair of vibrational parents of a line, "(010)-(000)") are
// ranked by their strongest line; the first kBandColours have a colour each
// and a legend entry, the rest share grey. The strongest line of each
// coloured band is labelled with its band above its stick (a label that would
// cover another moves up, and is left out where it finds no room). The
// vertical axis spans whole decades from the strongest line down at most
// kDecades; weaker lines are not drawn, and the picture says how many.
//
// On a plot of hundreds of thousands of lines most sticks fall on one pixel
// column: per column (the wavenumber rounded to the picture's pixels) and
// colour only the strongest stick is drawn, which covers the others of its
// colour there; sticks are drawn strongest first, so a weaker one of another
// colour stays visible in front. Each drawn stick carries a tooltip (the
// caller's text: its assignment, wavenumber and intensity). The picture's
// size does not depend on the number of lines beyond that. An empty list
// gives a picture that says "no lines".
#include <span>
#include <string>
#include <string_view>

#include "common/line_sink.h"

namespace wexla::output {

inline constexpr int kBandColours = 8;
inline constexpr int kDecades = 10;

struct AbsorptionLine {
  double wavenumber = 0;  // cm-1
  double intensity = 0;   // cm/molecule, > 0 to be drawn
  std::string band;       // "(010)-(000)": upper parent, then lower
  std::string tooltip;    // what hovering over the stick shows
};

// `subtitle`: a second line under the title (the temperature, Q, the count).
void write_absorption_svg(std::span<const AbsorptionLine> lines, std::string_view title, std::string_view subtitle,
                          LineSink& out);

}  // namespace wexla::output
