#pragma once
// The Lanczos convergence diagram as a standalone SVG picture: the step count k
// on a logarithmic axis, the eigenvalues of T_k below emax (cm-1) on the other.
// One dot per eigenvalue cluster and step count (element <circle class="ritz">),
// coloured by the number of eigenvalues in the cluster (1, 2, 3-9, 10 or more), so
// one sees each level settle and its copies appear; the levels of the table as
// dashed lines coloured by symmetry, numbered at the right edge; a legend.
#include <span>

#include "common/line_sink.h"
#include "wexla-levels/convergence.h"
#include "wexla-levels/level_table.h"

namespace wexla {

void write_convergence_svg(std::span<const ConvergenceSample> samples, const LevelTable& table, LineSink& out);

}  // namespace wexla
