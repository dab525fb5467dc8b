#pragma once
// What a convergence check measures: the levels of a run against those of the
// same problem on each enlarged grid (rovib/molecule_grid.h), matched in
// order within their block.
//
// Matching: the k-th level of block b of the run with the k-th level of
// block b on the enlarged grid (A1 with A1, B2 with B2; A', the one block of
// a molecule without exchange symmetry, with A'). The change of a level is
// the larger in size of the change of its energy and of its energy above the
// lowest, enlarged grid minus run. The enlarged grid is solved
// kLimitMarginCm1 above the run's limit, so that a level just below the limit
// that moves up a little keeps its partner; the extra levels at the top of
// each block are not matched. A level of the run with no partner (its block
// has fewer levels on the enlarged grid) has no change. A level that appears
// or disappears lower down shifts the match of every level above it in its
// block by one: their changes become spacings between levels, far above
// kConvergedCm1, and say that the grid is far from converged in that
// direction.
#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "rovib/molecule_grid.h"

namespace wexla::problem {

// The convergence the default grids were checked to hold, and above which a
// check names a level, cm-1.
inline constexpr double kConvergedCm1 = 0.01;
inline constexpr double kLimitMarginCm1 = 10.0;

// "radial points", "radial range", "angular points".
const char* direction_name(rovib::Direction d);
// The column's key: "nr", "range", "nx".
const char* direction_key(rovib::Direction d);

// The options that an enlargement of `from` changes, made from the two grids:
// "--nr 26 -> 32, --nr-primitive 120 -> 148"; "(1, 3.8) -> (0.8, 4.3) bohr at
// the same spacing: --nr 26 -> 33, --nr-primitive 120 -> 150"; "--nx 30 ->
// 38"; "--nr 120 is the capacity" for a direction that cannot grow. With two
// radial grids (unequal end masses) R1's points are --nr1 and a change of
// R2's follows: ", --nr2 25 -> 31".
std::string enlargement_text(const rovib::MoleculeGrid& from, const rovib::Enlargement& enlargement,
                             bool two_radial_grids);

// A level as the match sees it: its block (the problem's index) and energy.
struct LevelKey {
  int block = 0;
  double energy_cm1 = 0;
};

// The change of each level of `levels` against `enlarged` (each in ascending
// energy, its first level the lowest); no value for a level without partner.
std::vector<std::optional<double>> level_changes(std::span<const LevelKey> levels, std::span<const LevelKey> enlarged);

// What the check found, for the table, the CSV, the JSON and the error
// stream.
struct ConvergenceCheck {
  std::array<rovib::Enlargement, 3> enlargements;
  std::array<std::array<int, 2>, 3> steps{};  // Lanczos steps of blocks 0 and 1 (0 if none) on each enlarged grid
  std::array<bool, 3> converged{};            // every block of the enlarged grid converged
  // changes[row][direction], cm-1; no value where the level has no partner or
  // the direction was not enlarged.
  std::vector<std::array<std::optional<double>, 3>> changes;

  // The largest change in size (row -1 when no level has a partner).
  struct Largest {
    double cm1 = 0;
    int row = -1;
    rovib::Direction direction = rovib::Direction::radial_points;
  };
  Largest largest() const;
};

}  // namespace wexla::problem
