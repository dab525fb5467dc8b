/*
 * Wraps the bond-coordinate surface as a function of Radau coordinates; the masses are captured by
 * value, so it may outlive its argument.
 */
#include "rovib/potential.h"

#include "common/portable_math.h"
#include "potential/pots.h"

namespace wexla::rovib {

RadauPotential radau_surface(const Masses& masses) {
  const AtomMasses m = masses.electron();
  return [m](double R1, double R2, double x) {
    const BondCoords bond = radtobond(R1, R2, x, m);
    return pots(bond.r1, bond.r2, portable::acos(bond.cb));
  };
}

}  // namespace wexla::rovib
