#pragma once
// What a run says about itself: refusals before the work of a grid that
// cannot hold the molecule, and after the run the warnings on its error
// stream and whether it did all it was asked. A run that did not ends with
// exit status 3 (kIncompleteStatus of common/fatal.h) after writing
// everything.
//
// Before the work (io_error("command line", ...), status 2, naming the
// options), with the molecule's zero-point energy (rovib::Isotopologue::
// zero_point_estimate_cm1: the measured one of a named molecule, water's
// scaled for one given by its masses):
//   - a radial range beyond rovib::kMaxMeantDistance (6 bohr), where the
//     surface is not meant to be used;
//   - a radial range that cannot hold the ground level: it must extend
//     kRangeMargin beyond the ground level's classical turning points along
//     one O-H stretch (rovib::turning_points of the zero-point energy; for
//     water 1.539 and 2.100 bohr, so --r-min at most 1.33 and --r-max at
//     least 2.30);
//   - a ceiling below the zero-point energy, and a limit whose levels would
//     lie above the potential's cap: the lowest level (the zero-point
//     energy) plus the limit must stay below the ceiling.
//
// After a J = 0 run (warnings that make the run incomplete, each naming the
// levels and what to enlarge; the labels of those levels are marked
// uncertain):
//   - a block that the step cap stopped before its check was complete: its
//     levels found are in the table, and the warning names the block, how
//     many levels were found, at least how many are missing (unconverged
//     values below the limit that no level explains) and up to about how many
//     (expected_levels of problem.h, less those found), and what to raise;
//     a run that found no level at all;
//   - the lowest level farther than kZeroPointTolerance (relative) from the
//     molecule's measured zero-point energy (not checked for a molecule given
//     by its masses): no level of the run is the molecule's, every label is
//     uncertain;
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
// After a rotational run: a (J, parity) block stopped at the step cap (named
// by J and parity, with its levels found and at least how many may be
// missing: incomplete), or no level found (a note: the run did what it was
// asked).
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/product_grid.h"
#include "problem/table.h"

namespace wexla::problem {

inline constexpr double kRangeMargin = 0.2;          // bohr
inline constexpr double kZeroPointTolerance = 0.01;  // relative
inline constexpr double kEdgeRadial = 0.1;
inline constexpr double kEdgeAngular = 0.2;

void check_grid_before_work(const Definition& definition, double limit_cm1);

// Runs `build`, which builds the potential-optimized radial grids of
// `definition` (rovib/radau_grids.h). A STOP of their eigensolver (Fatal
// with kStopStatus: the sine-point Hamiltonian of the reference potential,
// from masses or a radial range the builder cannot take, does not converge)
// ends the run through command_line_error (status 2, before any level is
// found) naming the options that make those grids, with their values.
void build_grids(const Definition& definition, const std::function<void()>& build);

// The weights of a level's |psi|^2 on the grid's edges: R1 or R2 at its first
// or last point, and the first or last angular point; `full` its normalised
// values on the product grid (Problem::to_full_grid of a J = 0 block), summed
// in the grid's order.
EdgeWeights edge_weights(ProductGridView<const double> full);

struct Diagnosis {
  std::vector<std::string> warnings;  // one line each, without the program's name
  bool incomplete = false;
  // A warning that makes the run incomplete.
  void fail(std::string line) {
    warnings.push_back(std::move(line));
    incomplete = true;
  }
};

// The blocks of a J = 0 run that the step cap stopped, and a run that found
// no level. `max_steps` is --max-steps if given.
void check_blocks(const Table& table, std::optional<int> max_steps, Diagnosis& diagnosis);

// The checks of a J = 0 run's levels on its grid (each row with its edge
// weights); marks the labels of the levels named uncertain.
void check_levels_on_grid(Table& table, Diagnosis& diagnosis);

// The rotational run's: its blocks at the step cap, no level found.
void check_rotational_blocks(const Table& table, Diagnosis& diagnosis);

// The finished run's checks of its kind; the table's warnings and
// completeness are theirs.
void diagnose(Table& table, std::optional<int> max_steps);

// "level 7", "levels 3, 5-9 and 12": level numbers in ascending order, runs
// of consecutive numbers joined; beyond 12 items ", ... (N levels)".
std::string level_list(std::span<const int> numbers);

}  // namespace wexla::problem
