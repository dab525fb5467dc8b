/*
 * Estimates how many levels lie below a limit by counting harmonic states, and how far a stretch
 * of given energy extends by evaluating a one-dimensional cut of the water surface. Turning points
 * come from bisection on either side of equilibrium, which relies on the cut being monotone there.
 * Nothing is kept between calls: functions that need the cut build their own.
 */
#include "rovib/well.h"

#include <algorithm>
#include <cmath>

#include "potential/constants.h"
#include "rovib/potential.h"

namespace wexla::rovib {
namespace {

// The R in [lo, hi] where the monotone cut crosses `energy`; `rising` says
// which way it runs.
double crossing(const StretchCut& cut, double lo, double hi, double energy, bool rising) {
  for (int i = 0; i < 200 && hi - lo > 1e-9; ++i) {
    const double mid = 0.5 * (lo + hi);
    const bool above = cut(mid) >= energy;
    // On a rising cut a midpoint at or above the energy lies past the crossing; on a falling cut
    // it lies short of it.
    if (above == rising) {
      hi = mid;
    } else {
      lo = mid;
    }
  }
  return 0.5 * (lo + hi);
}

}  // namespace

LevelCount expected_levels(double limit_cm1, double frequency_scale) {
  const double f = 0.9 * frequency_scale;
  const double w1 = f * 3657.0, w2 = f * 1595.0, w3 = f * 3756.0;
  LevelCount n;
  for (double e1 = 0; e1 <= limit_cm1; e1 += w1) {
    for (double e2 = e1; e2 <= limit_cm1; e2 += w2) {
      // v3 = 0 .. n3 - 1 fit: the even ones are A1, the odd ones B2.
      const double n3 = std::floor((limit_cm1 - e2) / w3) + 1;
      // For n3 = 3 the states v3 = 0, 1, 2 add two to A1 and one to B2.
      n.a1 += std::ceil(n3 / 2);
      n.b2 += std::floor(n3 / 2);
      // Ends the count early, as a huge limit would otherwise keep both loops running.
      if (n.a1 + n.b2 >= kMaxLevelCount) return {std::min(n.a1, kMaxLevelCount), std::min(n.b2, kMaxLevelCount)};
    }
  }
  return n;
}

double frequency_scale_of(double zero_point_cm1, double m1, double m3) {
  if (zero_point_cm1 > 0) return zero_point_cm1 / kZeroPointEnergyCm1;
  return std::sqrt(atomic_mass::kH / std::min(m1, m3));
}

double stretch_cut(double R) { return StretchCut()(R); }

StretchCut::StretchCut() : surface_(radau_surface(Masses::water())) {}

double StretchCut::operator()(double R) const {
  const RadauCoords& e = kRadauEquilibrium;
  return surface_(R, e.R2, e.cR);
}

TurningPoints turning_points(double energy) {
  const StretchCut cut;
  const double re = kRadauEquilibrium.R1;
  TurningPoints t;
  // Each end is tested first because bisection needs the crossing inside its bracket.
  t.inner = cut(0.0) <= energy ? 0.0 : crossing(cut, 0.0, re, energy, false);
  t.outer = cut(kMaxMeantDistance) <= energy ? kMaxMeantDistance : crossing(cut, re, kMaxMeantDistance, energy, true);
  return t;
}

double reach_energy(double r_min, double r_max, double margin) {
  const double re = kRadauEquilibrium.R1;
  const double lo = r_min + margin, hi = r_max - margin;
  // The negated form also returns 0 for a NaN bound.
  if (!(lo < re && re < hi)) return 0.0;
  const StretchCut cut;
  return std::min(cut(lo), cut(hi));
}

}  // namespace wexla::rovib
