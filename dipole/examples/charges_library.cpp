// An example dipole surface library: the point-charge model of the built-in
// surface "charges" (dipole/charges.h), written as a user would write their
// own surface. +q on each hydrogen, -2q on the oxygen, mu = q (b1 + b2) with
// b1, b2 the bond vectors; q fixed by |mu| = 1.8546 D at the potential
// minimum. The same operations in the same order as the built-in model, so the
// two give the same bits.
//
// Build on its own:
//   c++ -O2 -ffp-contract=off -fPIC -shared -I<prefix>/include
//       -o libwexla-dipole-charges.so charges_library.cpp
#include <cmath>
#include <cstdint>

#include "wexla/dipole_surface.h"

namespace {

constexpr double kDebye = 0.3934303;             // e bohr per debye
constexpr double kDipoleAtMinimum = 1.8546;      // debye
constexpr double kBond = 1.8102076791032335;     // bohr, both bonds at the minimum
constexpr double kCosHOH = -0.2503740383823295;  // at the minimum

// (1 + c)/2 or (1 - c)/2, zero where rounding makes it negative.
double half(double x) { return x > 0.0 ? x / 2.0 : 0.0; }

}  // namespace

extern "C" int wexla_dipole_surface(int64_t count, const double* r1, const double* r2, const double* cos_hoh,
                                    double* mu_bisector, double* mu_perpendicular) {
  if (count < 0) return 1;
  const double q = kDipoleAtMinimum * kDebye / (2.0 * kBond * std::sqrt((1.0 + kCosHOH) / 2.0));
  for (int64_t i = 0; i < count; ++i) {
    const double c = cos_hoh[i];
    mu_bisector[i] = q * ((r1[i] + r2[i]) * std::sqrt(half(1.0 + c))) / kDebye;
    mu_perpendicular[i] = q * ((r1[i] - r2[i]) * std::sqrt(half(1.0 - c))) / kDebye;
  }
  return 0;
}
