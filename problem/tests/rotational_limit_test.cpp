// The default limit of a rotational run: what it is for water and its
// isotopologues, and that it follows the largest J of the run, keeping a
// quarter of a bend quantum above the bend's lowest level there.
#include "problem/rotational_limit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "rovib/rigid_rotor.h"
#include "rovib/well.h"

namespace wexla::problem {
namespace {

std::vector<int> js_of(int lo, int hi) {
  std::vector<int> js;
  for (int j = lo; j <= hi; ++j) js.push_back(j);
  return js;
}

TEST(RotationalLimit, FollowsTheLargestJOfTheRun) {
  const struct {
    const char* molecule;
    int lo, hi;
    double limit;
  } cases[] = {
      {"H2O", 0, 0, 2000},  {"H2O", 0, 7, 2600},    {"H2O", 7, 7, 2600}, {"H2O", 20, 20, 6200},
      {"H2O", 0, 20, 6200}, {"H2O", 50, 50, 26800}, {"D2O", 0, 3, 1600}, {"HDO", 1, 3, 1900},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.molecule) + " J = " + std::to_string(c.lo) + "-" + std::to_string(c.hi));
    const rovib::Isotopologue& m = *rovib::find_isotopologue(c.molecule);
    const double limit = default_rotational_limit_cm1(m, js_of(c.lo, c.hi));
    EXPECT_EQ(limit, c.limit);
    // The largest J's lowest level and 1.25 bend quanta lie below it, within one step.
    const double lowest = rovib::rigid_rotor_levels(rovib::equilibrium_rotational_constants(m), c.hi).front();
    const double bend = kWaterBendCm1 * rovib::frequency_scale_of(m.zero_point_cm1, m.m1, m.m3);
    EXPECT_GE(limit, lowest + kBendQuanta * bend);
    EXPECT_LT(limit, lowest + kBendQuanta * bend + kLimitStep);
  }
  // Never lower for a larger J.
  double last = 0;
  for (int j = 0; j <= 60; ++j) {
    const double limit = default_rotational_limit_cm1(*rovib::find_isotopologue("H2O"), js_of(j, j));
    EXPECT_GE(limit, last) << j;
    last = limit;
  }
}

}  // namespace
}  // namespace wexla::problem
