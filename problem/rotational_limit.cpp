/*
 * Sets a run's energy limit from a rigid rotor and a scaled bend alone, so no block needs solving
 * first.
 */
#include "problem/rotational_limit.h"

#include <cassert>
#include <cmath>
#include <vector>

#include "rovib/rigid_rotor.h"
#include "rovib/well.h"

namespace wexla::problem {

double default_rotational_limit_cm1(const rovib::Isotopologue& m, std::span<const int> js) {
  assert(!js.empty());
  const std::vector<double> top = rovib::rigid_rotor_levels(rovib::equilibrium_rotational_constants(m), js.back());
  const double bend = kWaterBendCm1 * rovib::frequency_scale_of(m.zero_point_cm1, m.m1, m.m3);
  // Water at J = 0: 1.25 * 1594.7 = 1993.4, or 19.93 steps, rounded up to 20.
  return std::ceil((top.front() + kBendQuanta * bend) / kLimitStep) * kLimitStep;
}

}  // namespace wexla::problem
