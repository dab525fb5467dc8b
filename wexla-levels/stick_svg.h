#pragma once
// The stick spectrum of the levels as a standalone SVG picture: one vertical
// stick per level (element <line class="level">, with a <title> tooltip giving
// number, energy, symmetry, bound and copies) over an energy axis in cm-1,
// coloured by symmetry (A1 blue, B2 red, mixed grey) with a legend. A1 sticks rise
// from a middle line and B2 sticks hang from it (mixed ones cross it), so both
// members of a near-coincident pair are seen; level numbers beside the stick ends
// where there is room.
#include "common/line_sink.h"
#include "wexla-levels/level_table.h"

namespace wexla {

void write_spectrum_svg(const LevelTable& table, LineSink& out);

// Colour of a symmetry label in both pictures.
const char* symmetry_colour(Symmetry s);

}  // namespace wexla
