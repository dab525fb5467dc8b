#pragma once
// The potential-optimized grids of the two Radau distances of a molecule, each
// with its own mass and reference potential:
//   R1 (atom 1, mass m1): reference V(R, R2e, cRe)
//   R2 (atom 3, mass m3): reference V(R1e, R, cRe)
// V the water surface with the molecule's masses (radau_surface) capped at the
// ceiling like the bases' potential (a value strictly above it replaced by it),
// (R1e, R2e, cRe) the molecule's Radau equilibrium (radau_equilibrium). Each grid
// has its own sizes and range (RadialParameters).
//
// With equal end masses and equal parameters the two references are the same
// function (the surface is symmetric in the two bonds), and one grid, built for
// R1, serves both: for water with the default parameters it is the radial grid
// of Basis(BasisParameters{}) to the bit.
//
// Needs complete_bdata() to have run (the builder reads bdata.pi and autocm).
// Preconditions as for Basis (nr <= nr_primitive <= kMaxRadialPrimitive,
// 2 <= nr <= kMaxRadial, 0 <= r_min < r_max); debug builds assert them. Cost:
// one or two grid builds (dense eigenproblems of order nr_primitive^3).
#include "rovib/masses.h"
#include "rovib/radial_grid.h"

namespace wexla::rovib {

struct RadialParameters {
  int nr_primitive = 120;  // sine points in (r_min, r_max)
  double r_min = 1.0;      // bohr
  double r_max = 3.8;
  int nr = 26;  // optimized points
  friend bool operator==(const RadialParameters&, const RadialParameters&) = default;
};

struct RadauGrids {
  RadialGrid r1;  // R1, kinetic matrix with m1
  RadialGrid r2;  // R2, kinetic matrix with m3
};

RadauGrids optimized_radau_grids(const Masses& masses, const RadialParameters& p1, const RadialParameters& p2,
                                 double ceiling);

}  // namespace wexla::rovib
