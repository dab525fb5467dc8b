/*
 * Evaluates the bond-coordinate surface at Radau points, with masses taken from the shared record
 * or from a given molecule.
 */
#include "rovib/potential.h"

#include "common/portable_math.h"
#include "potential/bdata.h"
#include "potential/pots.h"

namespace wexla::rovib {
namespace {

double surface(double R1, double R2, double x, const AtomMasses& masses) {
  const BondCoords bond = radtobond(R1, R2, x, masses);
  return pots(bond.r1, bond.r2, portable::acos(bond.cb));
}

}  // namespace

double radau_potential(double R1, double R2, double x) {
  return surface(R1, R2, x, AtomMasses{bdata.amh1, bdata.amo, bdata.amh2});
}

// The lambda holds its own copy of the masses, so the returned function may outlive the argument.
RadauPotential radau_surface(const Masses& masses) {
  const AtomMasses m = masses.electron();
  return [m](double R1, double R2, double x) { return surface(R1, R2, x, m); };
}

}  // namespace wexla::rovib
