#pragma once
// The grid enlarged in each direction in turn, and each level's change: what
// --check-convergence measures.
//
// Enlargements, each of the run's grid alone:
//   radial points   nr + 6, the sine points in proportion (nr_primitive (nr + 6)
//                   / nr, rounded)
//   radial range    r-min 0.2 bohr lower (not below 0) and r-max 0.5 bohr
//                   higher, the radial and sine points in proportion to the
//                   range, so that their spacing stays
//   angular points  nx + 8
// each within the capacities of rovib/basis.h; a direction already at its
// capacity is not enlarged, and its changes are unknown.
//
// Matching: the levels are matched in order within their symmetry block, the
// k-th A1 level of the run with the k-th A1 level of the enlarged grid, the
// same for B2 (and A', the one block of a molecule without exchange
// symmetry). The change of a level is the larger in size of the change of
// its energy and of its energy above the lowest, enlarged grid minus run. The
// enlarged grid is solved kLimitMarginCm1 above the run's limit, so that a
// level just below the limit that moves up a little keeps its partner; the
// extra levels at the top of each block are not matched. A level of the run
// with no partner (its block has fewer levels on the enlarged grid) has no
// change. A level that appears or disappears lower down shifts the match of
// every level above it in its block by one: their changes become spacings
// between levels, far above 0.01 cm-1, and say that the grid is far from
// converged in that direction.
#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "rovib/basis.h"
#include "rovib/block.h"

namespace wexla::app3d {

inline constexpr double kLimitMarginCm1 = 10.0;

enum class Direction { radial_points, radial_range, angular_points };
inline constexpr std::array<Direction, 3> kDirections = {Direction::radial_points, Direction::radial_range,
                                                         Direction::angular_points};

// "radial points", "radial range", "angular points".
const char* direction_name(Direction d);
// The column's key: "nr", "range", "nx".
const char* direction_key(Direction d);

struct Enlargement {
  Direction direction = Direction::radial_points;
  rovib::BasisParameters grid;  // the enlarged grid
  bool possible = true;         // false: the direction is at its capacity
  std::string what;             // the options that change: "--nr 26 -> 32, --nr-primitive 120 -> 148"
};

// The three enlargements of `grid`, in the order of kDirections.
std::array<Enlargement, 3> enlargements(const rovib::BasisParameters& grid);

// A level as the match sees it.
struct LevelKey {
  rovib::Block block = rovib::Block::a1;
  double energy_cm1 = 0;
};

// The change of each level of `levels` against `enlarged` (each in ascending
// energy, its first level the lowest); no value for a level without partner.
std::vector<std::optional<double>> level_changes(std::span<const LevelKey> levels, std::span<const LevelKey> enlarged);

// What the check found, for the table, the CSV, the JSON and the error
// stream.
struct ConvergenceCheck {
  std::array<Enlargement, 3> enlargements;
  std::array<std::array<int, 2>, 3> steps{};  // Lanczos steps of A1, B2 on each enlarged grid
  std::array<bool, 3> converged{};            // the enlarged grid's blocks both converged
  // changes[row][direction], cm-1; no value where the level has no partner or
  // the direction was not enlarged.
  std::vector<std::array<std::optional<double>, 3>> changes;

  // The largest change in size (row -1 when no level has a partner).
  struct Largest {
    double cm1 = 0;
    int row = -1;
    Direction direction = Direction::radial_points;
  };
  Largest largest() const;
};

}  // namespace wexla::app3d
