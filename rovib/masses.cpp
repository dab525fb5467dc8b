/*
 * Builds mass sets in both units from values in u, and derives the equilibrium Radau geometry from
 * the u set.
 */
#include "rovib/masses.h"

#include <cassert>
#include <cmath>

#include "potential/constants.h"

namespace wexla::rovib {

Masses Masses::from_amu(double m1, double m2, double m3) {
  assert(m1 > 0.0 && m2 > 0.0 && m3 > 0.0 && std::isfinite(m1) && std::isfinite(m2) && std::isfinite(m3));
  // Both arguments have the same type, so their order, u before electron masses, is not checked by
  // the compiler.
  return Masses({m1, m2, m3}, {m1 * kElectronMassesPerAmu, m2 * kElectronMassesPerAmu, m3 * kElectronMassesPerAmu});
}

Masses Masses::water() { return from_amu(atomic_mass::kH, atomic_mass::kO16, atomic_mass::kH); }

RadauCoords radau_equilibrium(const Masses& masses) { return bondtorad(kBondEquilibrium, masses.amu()); }

}  // namespace wexla::rovib
