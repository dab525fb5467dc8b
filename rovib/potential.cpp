#include "rovib/potential.h"

#include "common/portable_math.h"
#include "potential/pots.h"
#include "potential/radau.h"

namespace wexla::rovib {

double radau_potential(double R1, double R2, double x) {
  const BondCoords bond = radtobond(R1, R2, x);
  return pots(bond.r1, bond.r2, portable::acos(bond.cb));
}

}  // namespace wexla::rovib
