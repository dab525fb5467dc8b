/*
 * Builds one radial grid per Radau distance by cutting the capped surface along that distance,
 * with the other distance and the cosine held at equilibrium. The second grid is copied from the
 * first when symmetry allows.
 */
#include "rovib/radau_grids.h"

#include <cassert>

#include "rovib/basis.h"
#include "rovib/potential.h"

namespace wexla::rovib {
namespace {

[[maybe_unused]] bool in_range(const RadialParameters& p) {
  return p.nr >= 2 && p.nr <= kMaxRadial && p.nr_primitive >= p.nr && p.nr_primitive <= kMaxRadialPrimitive &&
         p.r_min >= 0.0 && p.r_max > p.r_min;
}

}  // namespace

RadauGrids optimized_radau_grids(const Masses& masses, const RadialParameters& p1, const RadialParameters& p2,
                                 double ceiling) {
  assert(in_range(p1) && in_range(p2));
  const RadauPotential surface = radau_surface(masses);
  const RadauCoords e = radau_equilibrium(masses);
  auto capped = [ceiling](double v) { return v > ceiling ? ceiling : v; };
  const auto along_r1 = [&](double R) { return capped(surface(R, e.R2, e.cR)); };
  RadauGrids grids;
  grids.r1 = optimized_radial_grid(p1.nr_primitive, p1.r_min, p1.r_max, p1.nr, along_r1, masses.m1());
  // Equal masses alone are not enough: with nr = 26 for one distance and 24 for the other, the
  // grids differ in size and the second must be built.
  if (masses.symmetric() && p1 == p2) {
    grids.r2 = grids.r1;
  } else {
    const auto along_r2 = [&](double R) { return capped(surface(e.R1, R, e.cR)); };
    grids.r2 = optimized_radial_grid(p2.nr_primitive, p2.r_min, p2.r_max, p2.nr, along_r2, masses.m3());
  }
  return grids;
}

}  // namespace wexla::rovib
