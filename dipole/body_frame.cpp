/*
 * Carries dipole values from a molecule's bond directions into the frame fixed by its Radau
 * vectors. Each point is first converted to bond coordinates, the surface then fills both
 * component arrays in one call, and the last loop rotates each pair with one map of the masses.
 */
#include "dipole/body_frame.h"

#include <cassert>
#include <cmath>
#include <cstddef>
#include <vector>

namespace wexla::dipole {

namespace {

struct Plane {
  double x, z;
};

Plane unit(Plane v) {
  const double length = std::sqrt(v.x * v.x + v.z * v.z);
  return {v.x / length, v.z / length};
}

}  // namespace

BodyComponents to_body_frame(const RadauMap& map, double R1, double R2, double x, double bisector,
                             double perpendicular) {
  // Rounding can push x slightly past 1, where 1 - x * x is negative and its root is not a number.
  const double s = x < 1.0 && x > -1.0 ? std::sqrt(1.0 - x * x) : 0.0;
  const Plane r1{R1 * s, R1 * x};
  const Plane r2{0.0, R2};
  const double a = map.A, b = map.B;
  const Plane u1 = unit({(1.0 + b) * r1.x - b * r2.x, (1.0 + b) * r1.z - b * r2.z});
  const Plane u2 = unit({a * r2.x - (a - 1.0) * r1.x, a * r2.z - (a - 1.0) * r1.z});
  // Unit lengths make the sum and difference perpendicular: u1 = (0.6, 0.8) and u2 = (-0.6, 0.8)
  // give e_bis = (0, 1) and e_perp = (1, 0).
  const Plane e_bis = unit({u1.x + u2.x, u1.z + u2.z});
  const Plane e_perp = unit({u1.x - u2.x, u1.z - u2.z});
  return {bisector * e_bis.z + perpendicular * e_perp.z, bisector * e_bis.x + perpendicular * e_perp.x};
}

void body_frame_dipole(const Surface& surface, const AtomMasses& masses, const RadauPoints& points,
                       const BodyDipole& out) {
  const std::size_t n = points.R1.size();
  assert(points.R2.size() == n && points.x.size() == n && out.z.size() == n && out.x.size() == n);
  std::vector<double> r1(n), r2(n), cb(n), bisector(n), perpendicular(n);
  for (std::size_t i = 0; i < n; ++i) {
    const BondCoords bond = radtobond(points.R1[i], points.R2[i], points.x[i], masses);
    r1[i] = bond.r1;
    r2[i] = bond.r2;
    cb[i] = bond.cb;
  }
  surface.evaluate({r1, r2, cb}, {bisector, perpendicular});
  const RadauMap map = radau_map(masses);
  for (std::size_t i = 0; i < n; ++i) {
    const BodyComponents mu =
        to_body_frame(map, points.R1[i], points.R2[i], points.x[i], bisector[i], perpendicular[i]);
    out.z[i] = mu.z;
    out.x[i] = mu.x;
  }
}

}  // namespace wexla::dipole
