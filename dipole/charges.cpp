/*
 * Gives the dipole of fixed charges from the bond lengths and the half angle. An evaluate call
 * derives the charge once from the equilibrium geometry, then scales each geometry by it.
 */
#include "dipole/charges.h"

#include <cassert>
#include <cmath>
#include <cstddef>

#include "dipole/units.h"
#include "potential/radau.h"

namespace wexla::dipole {

namespace {
double half(double x) { return x > 0.0 ? x / 2.0 : 0.0; }
}  // namespace

double Charges::charge() {
  const BondCoords& e = kBondEquilibrium;
  return kDipoleAtMinimum * kDebye / (2.0 * e.r1 * std::sqrt((1.0 + e.cb) / 2.0));
}

void Charges::evaluate(const BondGeometries& g, const InPlaneDipole& out) const {
  const std::size_t n = g.r1.size();
  assert(g.r2.size() == n && g.cos_hoh.size() == n && out.bisector.size() == n && out.perpendicular.size() == n);
  const double q = charge();
  for (std::size_t i = 0; i < n; ++i) {
    // With r1 = 3, r2 = 1 and c = 0, the lengths combine to 4 and 2, each times sqrt(0.5).
    const double c = g.cos_hoh[i];
    out.bisector[i] = q * ((g.r1[i] + g.r2[i]) * std::sqrt(half(1.0 + c))) / kDebye;
    out.perpendicular[i] = q * ((g.r1[i] - g.r2[i]) * std::sqrt(half(1.0 - c))) / kDebye;
  }
}

}  // namespace wexla::dipole
