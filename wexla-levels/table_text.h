#pragma once
// The table of levels as a spectroscopist reads it, in plain text.
//
//   header: the files, kl, the thresholds in force and the symmetry rule's scale
//   one line per level: number, energy (cm-1), energy above level 1 (cm-1),
//     symmetry, residual bound (cm-1), copies merged, relative weight w/W, the
//     near-coincident A1/B2 partner
//   closing line: how many values below emax are not converged (not levels)
// With `all`, the unconverged values follow, each with the level nearest to it.
#include "common/line_sink.h"
#include "wexla-levels/level_table.h"

namespace wexla {

void write_table(const LevelTable& table, bool all, LineSink& out);

}  // namespace wexla
