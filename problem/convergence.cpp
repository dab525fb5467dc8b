/*
 * Words grid enlargements as option changes and measures how far levels move between two grids.
 * level_changes compares a run with one enlarged grid and gives one optional change per level of
 * the run; largest() scans such changes once they are stored by row and direction.
 */
#include "problem/convergence.h"

#include <algorithm>
#include <cmath>

#include "output/format_string.h"

namespace wexla::problem {

using output::format;

namespace {

// --nr-primitive is printed even when unchanged, while --nr2 appears only with two radial grids
// and a differing count.
std::string points_change(const rovib::MoleculeGrid& from, const rovib::MoleculeGrid& to, bool two) {
  std::string text = format("%s %d -> %d, --nr-primitive %d -> %d", two ? "--nr1" : "--nr", from.basis.nr, to.basis.nr,
                            from.basis.nr_primitive, to.basis.nr_primitive);
  if (two && to.nr2 != from.nr2) text += format(", --nr2 %d -> %d", from.nr2, to.nr2);
  return text;
}

}  // namespace

const char* direction_name(rovib::Direction d) {
  switch (d) {
    case rovib::Direction::radial_points: return "radial points";
    case rovib::Direction::radial_range: return "radial range";
    case rovib::Direction::angular_points: return "angular points";
  }
  return "";
}

const char* direction_key(rovib::Direction d) {
  switch (d) {
    case rovib::Direction::radial_points: return "nr";
    case rovib::Direction::radial_range: return "range";
    case rovib::Direction::angular_points: return "nx";
  }
  return "";
}

std::string enlargement_text(const rovib::MoleculeGrid& from, const rovib::Enlargement& e, bool two) {
  const rovib::BasisParameters& g = from.basis;
  const rovib::BasisParameters& to = e.grid.basis;
  switch (e.direction) {
    case rovib::Direction::radial_points:
      return e.possible ? points_change(from, e.grid, two)
                        : format("%s %d is the capacity", two ? "--nr1" : "--nr", g.nr);
    case rovib::Direction::radial_range:
      return format("(%g, %g) -> (%g, %g) bohr at the same spacing: ", g.r_min, g.r_max, to.r_min, to.r_max) +
             points_change(from, e.grid, two);
    // Leaves the switch for the shared return below, so every path ends in a return.
    case rovib::Direction::angular_points: break;
  }
  return e.possible ? format("--nx %d -> %d", g.nx, to.nx) : format("--nx %d is the capacity", g.nx);
}

std::vector<std::optional<double>> level_changes(std::span<const LevelKey> levels, std::span<const LevelKey> enlarged) {
  std::vector<std::optional<double>> changes(levels.size());
  if (levels.empty() || enlarged.empty()) return changes;
  // The reference energies are the first entries over all blocks, not per block, so both spans
  // must be in ascending energy.
  const double lowest = levels.front().energy_cm1, lowest_enlarged = enlarged.front().energy_cm1;
  int blocks = 0;
  for (const LevelKey& l : levels) blocks = std::max(blocks, l.block + 1);
  for (int block = 0; block < blocks; ++block) {
    // partner only moves forward within a block, which pairs the k-th level with the k-th. Once it
    // runs out, the block's remaining levels stay empty.
    std::size_t partner = 0;
    for (std::size_t i = 0; i < levels.size(); ++i) {
      if (levels[i].block != block) continue;
      while (partner < enlarged.size() && enlarged[partner].block != block) ++partner;
      if (partner == enlarged.size()) break;
      const double change = enlarged[partner].energy_cm1 - levels[i].energy_cm1;
      const double above = (enlarged[partner].energy_cm1 - lowest_enlarged) - (levels[i].energy_cm1 - lowest);
      // With levels 100 and 200 against 99.99 and 200.02, the second has change 0.02 and above
      // 0.03, so 0.03 is kept. For the lowest level above is 0 and the plain change stands.
      changes[i] = std::fabs(above) > std::fabs(change) ? above : change;
      ++partner;
    }
  }
  return changes;
}

ConvergenceCheck::Largest ConvergenceCheck::largest() const {
  Largest l;
  for (std::size_t row = 0; row < changes.size(); ++row) {
    for (std::size_t d = 0; d < rovib::kDirections.size(); ++d) {
      const std::optional<double>& c = changes[row][d];
      // The row test admits the first value even if it is 0, so row -1 means that no change
      // exists. Ties keep the earlier row and direction.
      if (c && (l.row < 0 || std::fabs(*c) > l.cm1)) {
        l = {std::fabs(*c), static_cast<int>(row), rovib::kDirections[d]};
      }
    }
  }
  return l;
}

}  // namespace wexla::problem
