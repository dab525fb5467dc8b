#pragma once
// The dipole of a surface (surface.h) at points of Radau coordinates, in the
// body frame of the rotational basis: z along the Radau vector R2vec (to atom
// 3), R1vec (to atom 1) in the xz half plane with x > 0, so that
//   R1vec = R1 (sqrt(1 - x^2), 0, x),   R2vec = R2 (0, 0, 1),
// x the cosine of the angle between the Radau vectors. The y component is zero.
//
// The bond vectors follow from the inverse of the Radau map (potential/radau.h,
// radau_map(masses): R1vec = A b1 + B b2, R2vec = (A - 1) b1 + (1 + B) b2):
//   b1 ~ (1 + B) R1vec - B R2vec,   b2 ~ A R2vec - (A - 1) R1vec
// (both over A + B = alpha > 0, which no direction depends on). With the unit
// vectors u1, u2 of b1, b2, the bisector direction is (u1 + u2)/|u1 + u2| and
// the perpendicular (u1 - u2)/|u1 - u2| (toward atom 1), and
//   mu = bisector e_bis + perpendicular e_perp.
// The surface is evaluated at the bond coordinates of potential/radau.h's
// radtobond(R1, R2, x, masses), the geometry at which the potential is
// evaluated. For the charge model and equal end masses this is
//   mu_z = (q/alpha)(R1 x + R2),  mu_x = (q/alpha) R1 sqrt(1 - x^2)   (e bohr).
// Undefined for a linear (x = -1 or the bond angle pi) or folded geometry,
// where the bisector has no direction; the points of a basis lie strictly
// inside.
//
// body_frame_dipole(surface, masses, points, out): one surface.evaluate call for
// all the points (the surface's stops apply), then out.z[i], out.x[i] in
// debye. All spans have the same length. Masses in any one unit (only their
// ratios enter). Allocates five arrays of the points' length.
#include <span>

#include "dipole/surface.h"
#include "potential/radau.h"

namespace wexla::dipole {

struct RadauPoints {
  std::span<const double> R1;  // bohr
  std::span<const double> R2;  // bohr
  std::span<const double> x;   // cosine of the angle between R1vec and R2vec
};

struct BodyDipole {
  std::span<double> z;  // debye, along R2vec
  std::span<double> x;  // debye, perpendicular to R2vec, toward R1vec's side
};

struct BodyComponents {
  double z;
  double x;
};

// One point: the in-plane components (bisector, perpendicular) at the geometry
// (R1, R2, x) of a molecule whose Radau map is `map`, in the body frame.
BodyComponents to_body_frame(const RadauMap& map, double R1, double R2, double x, double bisector,
                             double perpendicular);

void body_frame_dipole(const Surface& surface, const AtomMasses& masses, const RadauPoints& points,
                       const BodyDipole& out);

}  // namespace wexla::dipole
