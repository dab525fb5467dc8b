#include "potential/pots.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace wexla {
namespace {

// Bottom of the well: y1 = y2 = x = 0.
constexpr double kRe = 1.8102076791032335;
constexpr double kThetaE = 1.8238629063943974;

struct SurfaceCase {
  const char* name;
  double r1, r2, theta;
  double v;  // hartree, 16 significant digits
};

const SurfaceCase kSurfaceCases[] = {
    {"well bottom, repulsion only", kRe, kRe, kThetaE, 8.193768137130242e-10},
    {"asymmetric stretch and bend", 2.0, 1.8, 1.8, 0.007808251935272265},
    {"linear molecule", 1.5, 1.5, std::numbers::pi, 0.11005603142541216},
    {"one bond well stretched", 3.0, 1.81, 1.82, 0.11530913578998209},
};

TEST(Pots, ReferenceValues) {
  for (const auto& c : kSurfaceCases) {
    const double v = pots(c.r1, c.r2, c.theta);
    EXPECT_NEAR(v, c.v, 1e-15 * std::abs(c.v)) << c.name;
  }
}

TEST(Pots, BondExchangeLeavesTheEnergyUnchanged) {
  const double geometries[][3] = {
      {2.0, 1.8, 1.8}, {3.0, 1.81, 1.82}, {1.2, 4.5, 0.9}, {1.7, 1.95, 2.9}, {6.0, 1.0, 0.3}};
  for (const auto& g : geometries) {
    const double a = pots(g[0], g[1], g[2]);
    const double b = pots(g[1], g[0], g[2]);
    EXPECT_NEAR(a, b, 1e-14 * std::abs(a)) << g[0] << " " << g[1] << " " << g[2];
  }
}

// A bond pulled apart: y -> 1 and the switching factor kills the repulsion's
// exponent, so the energy settles at a finite plateau instead of diverging.
TEST(Pots, StretchedBondTendsToAFiniteLimit) {
  for (const double theta : {0.8, kThetaE, std::numbers::pi}) {
    const double far = pots(1.0e6, kRe, theta);
    ASSERT_TRUE(std::isfinite(far)) << theta;
    for (const double r : {30.0, 100.0, 1.0e3, 1.0e4}) {
      EXPECT_NEAR(pots(r, kRe, theta), far, 1e-13) << "r1 = " << r << ", theta = " << theta;
      EXPECT_NEAR(pots(kRe, r, theta), far, 1e-13) << "r2 = " << r << ", theta = " << theta;
    }
  }
  // The plateau lies well above the bottom: dissociation costs energy.
  EXPECT_GT(pots(1.0e3, kRe, kThetaE), 0.1);
}

TEST(Pots, NanInputComesBackAsNan) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_TRUE(std::isnan(pots(nan, kRe, kThetaE)));
  EXPECT_TRUE(std::isnan(pots(kRe, nan, kThetaE)));
  EXPECT_TRUE(std::isnan(pots(kRe, kRe, nan)));
}

}  // namespace
}  // namespace wexla
