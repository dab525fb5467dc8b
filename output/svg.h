#pragma once
// The pieces of the standalone SVG pictures the programs draw (the stick
// spectra, the convergence diagram, the wavefunction maps): the document frame,
// escaped text, coordinates with two decimals, ticks and scales, the axes and
// label rows of a stick spectrum.
#include <string>
#include <string_view>
#include <vector>

#include "common/line_sink.h"

namespace wexla::output::svg {

// Text with &, <, >, " and ' escaped for element content and attribute values;
// each byte that is not well-formed UTF-8, and each character XML does not
// admit (controls but tab and line breaks, U+FFFE, U+FFFF), becomes U+FFFD.
std::string escape(std::string_view s);
// A coordinate or length: fixed, two decimals ("12.50").
std::string px(double v);

// "Nice" tick values (1, 2 or 5 times a power of ten apart) covering [lo, hi],
// about `target` of them, all inside [lo, hi].
std::vector<double> linear_ticks(double lo, double hi, int target);
// Tick labels for such ticks: as many decimals as the spacing needs.
std::string tick_label(double value, double spacing);

// Maps a value range onto a pixel range, linearly or in log10.
struct Scale {
  double v0, v1;  // value range
  double p0, p1;  // pixel range
  bool log = false;
  double operator()(double v) const;
};

// Writes the prologue (XML declaration, <svg> with its size and a white
// background, <title>) and, at finish(), the closing tag.
class Document {
public:
  Document(LineSink& out, int width, int height, std::string_view title);
  void add(std::string_view element) { out_.line(element); }
  void finish() { out_.line("</svg>"); }

private:
  LineSink& out_;
};

// Where a stick spectrum is drawn, in pixels: the energy axis from `left` to
// `right` at height `axis`; A1 sticks rise `reach` above the middle line at
// height `mid`, B2 sticks hang `reach` below it.
struct StickLayout {
  double left, right, mid, reach, axis;
};

// The axes of a stick spectrum: the energy axis with about 12 ticks over
// [lo, hi], their labels and light grid lines up to the sticks' tops, the middle
// line, `caption` centred under the axis, and "A1" and "B2" (in their colours)
// left of the upper and the lower half.
void stick_axes(Document& doc, const StickLayout& at, const Scale& x, double lo, double hi, std::string_view caption,
                std::string_view a1_colour, std::string_view b2_colour);

// The rows of stick labels on one side of the middle line, taken left to right:
// a label goes into the first of up to three rows where it clears the row's
// last label, and is left out where it clears none.
class LabelRows {
public:
  // The row for a label spanning [centre - half, centre + half], which becomes
  // that row's last label; -1 where no row has room.
  int place(double centre, double half);

private:
  double last_[3] = {-1e9, -1e9, -1e9};  // right end of each row's last label
};

}  // namespace wexla::output::svg
