#pragma once
// The masses of the triatomic: atom 1, the central atom 2 and atom 3, in
// electron masses. The kinetic energy reads them (the R1 coordinate carries m1,
// R2 carries m3); the Radau transforms read their ratios.
//
// Masses::from_amu converts each mass from u by one product with
// kElectronMassesPerAmu, as complete_bdata does for the constants record, so
// Masses::water() (H, 16O, H of potential/bdata.h's atomic masses) holds the
// bits of the completed record's masses. The masses in u are kept beside: the
// Radau equilibrium is converted with them (only the ratios enter; in u the
// geometry of water is kRadauEquilibrium to the bit). Everything of this
// library that depends on the masses takes them as a Masses value; none reads
// the constants record. Preconditions (positive, finite masses) are the
// caller's; debug builds assert them.
#include "potential/radau.h"

namespace wexla::rovib {

class Masses {
public:
  static Masses from_amu(double m1, double m2, double m3);
  // H, 16O, H: water, with the bits of the constants record's masses.
  static Masses water();

  double m1() const { return electron_.m1; }
  double m2() const { return electron_.m2; }
  double m3() const { return electron_.m3; }
  const AtomMasses& electron() const { return electron_; }
  const AtomMasses& amu() const { return amu_; }
  // Equal end masses: the exchange of atoms 1 and 3 is a symmetry.
  bool symmetric() const { return amu_.m1 == amu_.m3; }

private:
  Masses(const AtomMasses& amu, const AtomMasses& electron) : amu_(amu), electron_(electron) {}
  AtomMasses amu_;
  AtomMasses electron_;
};

// The Radau coordinates of the surface minimum (kBondEquilibrium) for the
// molecule's masses: R1e (atom 1), R2e (atom 3) and the cosine between them.
RadauCoords radau_equilibrium(const Masses& masses);

}  // namespace wexla::rovib
