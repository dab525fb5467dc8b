#pragma once
// Whether a grid can hold the molecule: refusals before the work of a grid
// that cannot, and after the run the levels a grid does not hold.
//
// Before the work (io_error("command line", ...), status 2, naming the
// options):
//   - a radial range beyond rovib::kMaxMeantDistance (6 bohr), where the
//     surface is not meant to be used;
//   - a radial range that cannot hold the ground level: it must extend
//     kRangeMargin beyond the ground level's classical turning points along
//     one O-H stretch (rovib::turning_points of the zero-point energy, 1.539
//     and 2.100 bohr), so --r-min at most 1.33 and --r-max at least 2.30;
//   - a ceiling below the zero-point energy, and a limit whose levels would
//     lie above the potential's cap: the lowest level (the zero-point
//     energy) plus the limit must stay below the ceiling.
//
// After the run (warnings that make the run incomplete, each naming the
// levels and what to enlarge; the labels of those levels are marked
// uncertain):
//   - the lowest level farther than kZeroPointTolerance (relative) from the
//     zero-point energy rovib::kZeroPointEnergyCm1: no level of the run is
//     water's, every label is uncertain;
//   - levels above the ceiling, on the cap and not in the molecule;
//   - levels above rovib::reach_energy of the range with kRangeMargin: a
//     stretch of their energy reaches within the margin of the range's ends,
//     where the grid makes every function vanish;
//   - levels with more than kEdgeRadial of their |psi|^2 on the first and
//     last radial points of either distance (the optimized radial points
//     cannot hold them), or more than kEdgeAngular on the first and last
//     angular points. On converged grids the radial weight stays below 0.005
//     up to 20000 cm-1 and the angular one below 0.1 (levels near linearity
//     have their density there); two or three points in a direction put most
//     of it there.
#include <optional>
#include <span>

#include "rovib/basis.h"
#include "wexla-3d/diagnosis.h"
#include "wexla-3d/options.h"
#include "wexla-3d/table.h"

namespace wexla::app3d {

inline constexpr double kRangeMargin = 0.2;          // bohr
inline constexpr double kZeroPointTolerance = 0.01;  // relative
inline constexpr double kEdgeRadial = 0.1;
inline constexpr double kEdgeAngular = 0.2;

void check_grid_before_work(const Options& options);

// The weights of a level's |psi|^2 on the grid's edges: R1 or R2 at its first
// or last point, and the first or last angular point. `full` holds its values
// on the full n1 x n2 x nx grid at (i n2 + j) nx + k, normalised
// (rovib::Basis::unpack, or a J = 0 vector of rovib::RotationalBasis).
EdgeWeights edge_weights(int n1, int n2, int nx, std::span<const double> full);

// The checks after the run on the rows of `table` (each with its edge
// weights); marks the labels of the levels named uncertain.
void check_levels_on_grid(Table& table, Diagnosis& diagnosis);

// The finished run's checks, check_blocks (diagnosis.h) then
// check_levels_on_grid; the table's warnings and completeness are theirs.
Diagnosis diagnose_run(Table& table, std::optional<int> max_steps);

}  // namespace wexla::app3d
