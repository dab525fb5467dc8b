#pragma once
// The stick spectrum of a wexla-3d run as a standalone SVG picture: one stick
// per level (<line class="level"> with a <title> giving number, energy,
// symmetry and label) over the energy above the lowest level in cm-1, A1 sticks
// rising from a middle line and B2 sticks hanging from it, each labelled
// "v1 v2 v3" where there is room (uncertain labels with a "?").
#include "common/line_sink.h"
#include "problem/table.h"

namespace wexla::app3d {

// A J = 0 run's table; without exchange symmetry every stick (A') rises.
void write_spectrum_svg(const problem::Table& table, LineSink& out);

}  // namespace wexla::app3d
