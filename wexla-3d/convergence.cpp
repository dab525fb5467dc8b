/*
 * Builds the three enlarged grids of a run and measures how far its levels move on them.
 * enlargements() copies the run's grid once per direction and changes that direction alone, within
 * the capacities; level_changes() pairs the run's levels with those of one enlarged grid and
 * returns signed differences; largest() scans the differences gathered over the three grids. No
 * state is shared, but one index ties the parts together: position d in the enlargements, in
 * kDirections and in a row of changes must mean the same direction.
 */
#include "wexla-3d/convergence.h"

#include <algorithm>
#include <cmath>

#include "output/format_string.h"

namespace wexla::app3d {

using output::format;

namespace {

constexpr int kMorePoints = 6;       // radial points
constexpr double kLowerRMin = 0.2;   // bohr
constexpr double kHigherRMax = 0.5;  // bohr
constexpr int kMoreAngular = 8;      // angular points

int scaled(int n, double factor, int cap) {
  // The cap is applied while the value is still a long, before it is narrowed to int. With n = 120
  // and factor 32 / 26 the product is 147.69, which gives 148 unless the cap is lower.
  return static_cast<int>(std::min<long>(cap, std::lround(static_cast<double>(n) * factor)));
}

std::string points_change(const rovib::BasisParameters& from, const rovib::BasisParameters& to) {
  return format("--nr %d -> %d, --nr-primitive %d -> %d", from.nr, to.nr, from.nr_primitive, to.nr_primitive);
}

}  // namespace

const char* direction_name(Direction d) {
  switch (d) {
    case Direction::radial_points: return "radial points";
    case Direction::radial_range: return "radial range";
    case Direction::angular_points: return "angular points";
  }
  return "";
}

const char* direction_key(Direction d) {
  switch (d) {
    case Direction::radial_points: return "nr";
    case Direction::radial_range: return "range";
    case Direction::angular_points: return "nx";
  }
  return "";
}

std::array<Enlargement, 3> enlargements(const rovib::BasisParameters& g) {
  std::array<Enlargement, 3> e;
  {
    Enlargement& points = e[0];
    points.direction = Direction::radial_points;
    points.grid = g;
    points.grid.nr = std::min(g.nr + kMorePoints, rovib::kMaxRadial);
    // The factor uses nr after its cap, so the sine points grow only as much as nr really does.
    // The outer max keeps at least as many sine points as radial points even where their own cap
    // cuts the scaled number.
    points.grid.nr_primitive = std::max(
        points.grid.nr, scaled(g.nr_primitive, static_cast<double>(points.grid.nr) / g.nr, rovib::kMaxRadialPrimitive));
    points.possible = points.grid.nr > g.nr;
    points.what = points.possible ? points_change(g, points.grid) : format("--nr %d is the capacity", g.nr);
  }
  {
    Enlargement& range = e[1];
    range.direction = Direction::radial_range;
    range.grid = g;
    range.grid.r_min = std::max(0.0, g.r_min - kLowerRMin);
    range.grid.r_max = g.r_max + kHigherRMax;
    // Ratio of the new length to the old, so r_max must exceed r_min. A range of 1 to 5 bohr
    // becomes 0.8 to 5.5, the factor is 4.7 / 4 = 1.175, and 26 radial points become 31 (30.55
    // rounded).
    const double factor = (range.grid.r_max - range.grid.r_min) / (g.r_max - g.r_min);
    range.grid.nr = std::max(g.nr, scaled(g.nr, factor, rovib::kMaxRadial));
    range.grid.nr_primitive = std::max(range.grid.nr, scaled(g.nr_primitive, factor, rovib::kMaxRadialPrimitive));
    range.what = format("(%g, %g) -> (%g, %g) bohr at the same spacing: ", g.r_min, g.r_max, range.grid.r_min,
                        range.grid.r_max) +
                 points_change(g, range.grid);
  }
  {
    Enlargement& angular = e[2];
    angular.direction = Direction::angular_points;
    angular.grid = g;
    angular.grid.nx = std::min(g.nx + kMoreAngular, rovib::kMaxAngular);
    angular.possible = angular.grid.nx > g.nx;
    angular.what =
        angular.possible ? format("--nx %d -> %d", g.nx, angular.grid.nx) : format("--nx %d is the capacity", g.nx);
  }
  return e;
}

std::vector<std::optional<double>> level_changes(std::span<const LevelKey> levels, std::span<const LevelKey> enlarged) {
  std::vector<std::optional<double>> changes(levels.size());
  if (levels.empty() || enlarged.empty()) return changes;
  const double lowest = levels.front().energy_cm1, lowest_enlarged = enlarged.front().energy_cm1;
  for (const rovib::Block block : {rovib::Block::a1, rovib::Block::b2, rovib::Block::a_prime}) {
    // Starts again for each block and only moves forward, which pairs the k-th level of a block
    // with the k-th of the same block; both lists may mix blocks freely.
    std::size_t partner = 0;
    for (std::size_t i = 0; i < levels.size(); ++i) {
      if (levels[i].block != block) continue;
      while (partner < enlarged.size() && enlarged[partner].block != block) ++partner;
      // The enlarged grid has run out of levels in this block: the rest of the run's keep an empty
      // change.
      if (partner == enlarged.size()) break;
      const double change = enlarged[partner].energy_cm1 - levels[i].energy_cm1;
      // If a level goes from 5000.00 to 4999.98 while the lowest goes from 4600.00 to 4599.95,
      // change is -0.02 but above is +0.03, and +0.03 is kept with its sign.
      const double above = (enlarged[partner].energy_cm1 - lowest_enlarged) - (levels[i].energy_cm1 - lowest);
      changes[i] = std::fabs(above) > std::fabs(change) ? above : change;
      ++partner;
    }
  }
  return changes;
}

ConvergenceCheck::Largest ConvergenceCheck::largest() const {
  Largest l;
  for (std::size_t row = 0; row < changes.size(); ++row) {
    for (std::size_t d = 0; d < kDirections.size(); ++d) {
      const std::optional<double>& c = changes[row][d];
      // The row test lets the first value in even if it is zero, so row stays -1 only when there
      // is no value. On a tie the earlier row and direction stay.
      if (c && (l.row < 0 || std::fabs(*c) > l.cm1)) {
        l = {std::fabs(*c), static_cast<int>(row), kDirections[d]};
      }
    }
  }
  return l;
}

}  // namespace wexla::app3d
