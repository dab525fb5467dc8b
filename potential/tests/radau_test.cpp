#include "potential/radau.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace wexla {
namespace {

struct RadauCase {
  const char* name;
  double r1, r2, cb;
  double R1, R2, cR;
};

const RadauCase kRadauCases[] = {
    {"bent, unequal bonds", 1.7, 1.95, std::cos(100.0 * std::numbers::pi / 180.0), 1.6617014995399253,
     1.9029387994567941, -0.23107301428827548},
    {"surface minimum", 1.8102076791032335, 1.8102076791032335, -0.2503740383823295, 1.7718344321012343,
     1.7718344321012343, -0.30512010354200647},
};

void expect_close(double got, double want, const char* what) { EXPECT_NEAR(got, want, 1e-15 * std::abs(want)) << what; }

// The masses as loaded (amu) and as converted at start (electron masses) give the
// same Radau coordinates: only the ratios enter.
TEST(Radau, ReferenceValuesInEitherMassUnit) {
  Bdata electron_masses;
  complete_bdata(electron_masses);
  for (const Bdata& masses : {Bdata{}, electron_masses}) {
    for (const auto& c : kRadauCases) {
      SCOPED_TRACE(testing::Message() << c.name << ", amo = " << masses.amo);
      const RadauCoords r = bondtorad(c.r1, c.r2, c.cb, masses);
      expect_close(r.R1, c.R1, "R1");
      expect_close(r.R2, c.R2, "R2");
      expect_close(r.cR, c.cR, "cR");
      const BondCoords b = radtobond(r, masses);
      expect_close(b.r1, c.r1, "r1");
      expect_close(b.r2, c.r2, "r2");
      expect_close(b.cb, c.cb, "cb");
    }
  }
}

// The stated equilibrium is the surface minimum converted: the same bits with
// the masses as loaded, to rounding in electron masses.
TEST(Radau, EquilibriumIsTheSurfaceMinimum) {
  const double re = 1.8102076791032335, cb = -0.2503740383823295;  // potential/pots.h
  const RadauCoords loaded = bondtorad(re, re, cb, Bdata{});
  EXPECT_EQ(loaded.R1, kRadauEquilibrium.R1);
  EXPECT_EQ(loaded.R2, kRadauEquilibrium.R2);
  EXPECT_EQ(loaded.cR, kRadauEquilibrium.cR);
  Bdata electron_masses;
  complete_bdata(electron_masses);
  const RadauCoords converted = bondtorad(re, re, cb, electron_masses);
  expect_close(converted.R1, kRadauEquilibrium.R1, "R1");
  expect_close(converted.cR, kRadauEquilibrium.cR, "cR");
}

TEST(Radau, RoundTripOverManyGeometries) {
  for (const double r1 : {0.9, 1.8, 3.5}) {
    for (const double r2 : {1.1, 1.8, 6.0}) {
      for (const double cb : {-0.999, -0.5, 0.0, 0.7}) {
        const RadauCoords r = bondtorad(r1, r2, cb);
        const BondCoords b = radtobond(r);
        EXPECT_NEAR(b.r1, r1, 1e-14 * r1) << r1 << " " << r2 << " " << cb;
        EXPECT_NEAR(b.r2, r2, 1e-14 * r2) << r1 << " " << r2 << " " << cb;
        EXPECT_NEAR(b.cb, cb, 1e-13) << r1 << " " << r2 << " " << cb;
        const BondCoords back = radtobond(bondtorad(BondCoords{r1, r2, cb}));
        EXPECT_EQ(back.r1, b.r1);
      }
    }
  }
}

// Geometric meaning, computed from Cartesian positions: the canonical point lies on
// the line from the central atom to the centre of mass of the outer atoms, the
// fraction 1 - alpha of the way; R1, R2 are the outer atoms' distances from it.
TEST(Radau, DistancesFromTheCanonicalPoint) {
  const Bdata m;
  const double alpha = std::sqrt(m.amo / (m.amh1 + m.amo + m.amh2));
  const double r1 = 1.7, r2 = 1.95, cb = std::cos(1.9);
  const double x1 = r1, y1 = 0.0;                                 // A1
  const double x3 = r2 * cb, y3 = r2 * std::sqrt(1.0 - cb * cb);  // A3; A2 at origin
  const double mx = (m.amh1 * x1 + m.amh2 * x3) / (m.amh1 + m.amh2);
  const double my = (m.amh1 * y1 + m.amh2 * y3) / (m.amh1 + m.amh2);
  const double px = (1.0 - alpha) * mx, py = (1.0 - alpha) * my;
  const double u1x = x1 - px, u1y = y1 - py, u3x = x3 - px, u3y = y3 - py;
  const double R1 = std::hypot(u1x, u1y), R2 = std::hypot(u3x, u3y);
  const RadauCoords r = bondtorad(r1, r2, cb);
  EXPECT_NEAR(r.R1, R1, 1e-14);
  EXPECT_NEAR(r.R2, R2, 1e-14);
  EXPECT_NEAR(r.cR, (u1x * u3x + u1y * u3y) / (R1 * R2), 1e-14);
}

TEST(Radau, NanInputComesBackAsNan) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_TRUE(std::isnan(bondtorad(nan, 1.8, 0.0).R1));
  EXPECT_TRUE(std::isnan(radtobond(1.8, 1.8, nan).cb));
}

}  // namespace
}  // namespace wexla
