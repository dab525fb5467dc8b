#pragma once
// The built-in dipole surface "charges": a model of point charges, +q on each
// end atom and -2q on the central atom, so that
//   mu = q (b1 + b2),   b1, b2 the vectors from the central atom to atoms 1 and 3,
// with q fixed by |mu| = 1.8546 D at the minimum of the water surface (both bonds
// kBondEquilibrium.r1 = 1.8102076791032335 bohr, cos HOH = -0.2503740383823295):
//   q = 1.8546 D / (2 r_e cos(theta_e / 2)) = 0.32919433219605165 e.
// In the plane, with cos(theta/2) = sqrt((1 + c)/2), sin(theta/2) = sqrt((1 - c)/2):
//   bisector      = q (r1 + r2) cos(theta/2) / kDebye
//   perpendicular = q (r1 - r2) sin(theta/2) / kDebye        (debye; units.h)
// (1 + c and 1 - c are taken as 0 when rounding makes them negative.)
//
// A model, not a fitted surface: it gives water's permanent dipole along the
// symmetry axis, so the pure rotational lines of the ground state are b-type
// with about the right strengths, but its derivatives are those of fixed
// charges riding on the atoms. It is not meant to give accurate intensities of
// vibrational bands (neither their size nor, where the true surface's
// derivatives change sign, their relative strengths). The tests and the
// example library (examples/charges_library.cpp, the same numbers bit for bit
// through the library interface) use it.
// Pure; cost a few flops and two square roots per geometry.
#include "dipole/surface.h"

namespace wexla::dipole {

class Charges final : public Surface {
public:
  // The magnitude at the minimum of the surface, debye.
  static constexpr double kDipoleAtMinimum = 1.8546;
  // q, elementary charges.
  static double charge();

  void evaluate(const BondGeometries& geometries, const InPlaneDipole& out) const override;
  std::string name() const override { return "charges"; }
};

}  // namespace wexla::dipole
