#pragma once
// The grid of a molecule on the product R1 x R2 x x, and its enlargements in
// one direction at a time (what a convergence check solves).
//
// MoleculeGrid: the parameters of Basis (basis.h) for R1 (basis.nr optimized
// points), the sine grid, range and ceiling the two distances share, nx
// angular points (per projection k of a rotational block), and nr2, the
// optimized points of R2: basis.nr with equal end masses (one grid serves
// both), its own with unequal ones (each distance its own mass and reference
// potential, radau_grids.h).
//
// Enlargements, each of the grid alone:
//   radial points   nr + 6, the sine points in proportion (nr_primitive
//                   (nr + 6) / nr, rounded); nr2 as many more
//   radial range    r-min 0.2 bohr lower (not below 0) and r-max 0.5 bohr
//                   higher, the radial and sine points in proportion to the
//                   range, so that their spacing stays; nr2 in proportion too
//   angular points  nx + 8
// each within the capacities of basis.h, nr2 at most the enlarged sine
// points. A direction already at its capacity (for the radial points: R1's)
// is not enlarged. With equal end masses nr2 stays equal to nr.
#include <array>

#include "rovib/basis.h"
#include "rovib/radau_grids.h"
#include "rovib/rotational_basis.h"

namespace wexla::rovib {

struct MoleculeGrid {
  BasisParameters basis;  // basis.nr: R1's points
  int nr2 = 0;            // R2's points

  RadialParameters r1() const { return {basis.nr_primitive, basis.r_min, basis.r_max, basis.nr}; }
  RadialParameters r2() const { return {basis.nr_primitive, basis.r_min, basis.r_max, nr2}; }
  // The rotational blocks' parameters: R1 and R2 as above, nx points per k.
  RotationalParameters rotational() const { return {r1(), r2(), basis.nx, basis.ceiling}; }
  // The full product grid R1 x R2 x x of one projection.
  ProductGridShape product() const { return {basis.nr, nr2, basis.nx}; }
};

enum class Direction { radial_points, radial_range, angular_points };
inline constexpr std::array<Direction, 3> kDirections = {Direction::radial_points, Direction::radial_range,
                                                         Direction::angular_points};

struct Enlargement {
  Direction direction = Direction::radial_points;
  MoleculeGrid grid;     // the enlarged grid
  bool possible = true;  // false: the direction is at its capacity
};

// The three enlargements of `grid`, in the order of kDirections.
std::array<Enlargement, 3> enlargements(const MoleculeGrid& grid);

}  // namespace wexla::rovib
