#pragma once
// The stick spectrum of the levels as a standalone SVG picture: one vertical
// stick per level (element <line class="level">, with a <title> tooltip giving
// number, energy, symmetry, bound and copies) on an energy axis in cm-1, coloured
// by symmetry (A1 blue, B2 red, mixed grey) with a legend; level numbers above the
// sticks where there is room.
#include "common/line_sink.h"
#include "wexla-levels/levels.h"

namespace wexla {

void write_spectrum_svg(const LevelTable& table, LineSink& out);

// Colour of a symmetry label in both pictures.
const char* symmetry_colour(Symmetry s);

}  // namespace wexla
