/*
 * Derives three larger grids from one, each starting from a copy of the original so that the
 * enlargements never add up. Every count is clipped to its capacity, and R2's points to the sine
 * points.
 */
#include "rovib/molecule_grid.h"

#include <algorithm>
#include <cmath>

namespace wexla::rovib {
namespace {

constexpr int kMorePoints = 6;       // radial points
constexpr double kLowerRMin = 0.2;   // bohr
constexpr double kHigherRMax = 0.5;  // bohr
constexpr int kMoreAngular = 8;      // angular points

int scaled(int n, double factor, int cap) {
  return static_cast<int>(std::min<long>(cap, std::lround(static_cast<double>(n) * factor)));
}

}  // namespace

std::array<Enlargement, 3> enlargements(const MoleculeGrid& grid) {
  const BasisParameters& g = grid.basis;
  std::array<Enlargement, 3> e;
  {
    Enlargement& points = e[0];
    points.direction = Direction::radial_points;
    points.grid = grid;
    BasisParameters& p = points.grid.basis;
    p.nr = std::min(g.nr + kMorePoints, kMaxRadial);
    // From nr = 30 with 100 sine points, nr = 36 gives lround(100 * 1.2) = 120, capacities
    // permitting.
    p.nr_primitive = std::max(p.nr, scaled(g.nr_primitive, static_cast<double>(p.nr) / g.nr, kMaxRadialPrimitive));
    points.possible = p.nr > g.nr;
    points.grid.nr2 = std::min(std::min(grid.nr2 + (p.nr - g.nr), kMaxRadial), p.nr_primitive);
  }
  {
    Enlargement& range = e[1];
    range.direction = Direction::radial_range;
    range.grid = grid;
    BasisParameters& p = range.grid.basis;
    p.r_min = std::max(0.0, g.r_min - kLowerRMin);
    p.r_max = g.r_max + kHigherRMax;
    // Uses the range after clipping: r_min = 0.1 drops only to 0, so the range grows by 0.6 bohr,
    // not 0.7.
    const double factor = (p.r_max - p.r_min) / (g.r_max - g.r_min);
    // The maximum keeps a count from falling below the original.
    p.nr = std::max(g.nr, scaled(g.nr, factor, kMaxRadial));
    p.nr_primitive = std::max(p.nr, scaled(g.nr_primitive, factor, kMaxRadialPrimitive));
    range.grid.nr2 = std::min(std::max(grid.nr2, scaled(grid.nr2, factor, kMaxRadial)), p.nr_primitive);
  }
  {
    Enlargement& angular = e[2];
    angular.direction = Direction::angular_points;
    angular.grid = grid;
    angular.grid.basis.nx = std::min(g.nx + kMoreAngular, kMaxAngular);
    angular.possible = angular.grid.basis.nx > g.nx;
    angular.grid.nr2 = std::min(grid.nr2, g.nr_primitive);
  }
  return e;
}

}  // namespace wexla::rovib
