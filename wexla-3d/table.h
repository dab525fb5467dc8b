#pragma once
// The table of levels of a wexla-3d run as a spectroscopist reads it
// (problem/table.h holds the run's levels).
//
// A J = 0 run:
//   header: the grid, the ceiling and the limit of the run, a line "note:"
//     for each thing the grid was not checked for (problem/default_grid.h),
//     the label rule
//   one line per level: number, energy (cm-1), above the lowest (cm-1),
//     symmetry A1/B2 (A' without exchange symmetry), v1 v2 v3 (a "?" mark
//     when the label is uncertain), residual bound (cm-1), Lanczos copies
//     merged
//   closing lines: how many levels of each block and how many uncertain
//     labels; the steps and matrix-vector products of each block, marked
//     where a block reached the step cap before its check was complete
//   With a convergence check the heading states the enlargements, each row
//   ends with its changes on the enlarged grids (d(nr), d(range), d(nx),
//   cm-1; "-" where the level has no partner or the direction was not
//   enlarged) and a last line gives the largest change.
//   The columns widen for a field longer than their width (a quantum number of
//   100, an energy of 1e9 cm-1: output/text_columns.h), so that no two fields
//   run together; at their widths the lines are
//     " %5d %17.6f %19.6f  %-3s  %3d%3d%3d %-2s %13.1e %7d" (+ " %10s" per change)
// A rotational run (--J):
//   a heading (the J of the run, the grid, the limit and, when it is the
//   default of --J, its rule, the J = 0 ground level, the label rule), then
//   one line per level in ascending energy (all J together): J, parity (+/-),
//   C2v(M) symmetry, ortho/para ("-" for neither, "?" not known), v1 v2 v3,
//   J_KaKc ("?" behind an uncertain label), energy (cm-1), above the J = 0
//   ground (cm-1), residual bound (cm-1); closing lines: the levels of each J,
//   the uncertain labels, the steps and matrix-vector products of each (J,
//   parity) block, marked where a block reached the step cap.
// A molecule other than water is named in the heading with its masses, group
// and spin weights; unequal end masses have R2's own points. The warnings of
// the run go to the error stream, not into the table.
#include <string>

#include "common/line_sink.h"
#include "problem/table.h"
#include "rovib/isotopologues.h"

namespace wexla::app3d {

void write_table(const problem::Table& table, LineSink& out);

// The heading's line of a molecule other than water: " molecule: HDO,
// masses ... u (atom 1, O, atom 3), symmetry group ..., nuclear spin weights
// ..." (rovib::spin_weights_text).
std::string molecule_line(const rovib::Isotopologue& molecule);

}  // namespace wexla::app3d
