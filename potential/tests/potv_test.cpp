#include "potential/potv.h"
#include "common/portable_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "potential/pots.h"

namespace wexla {
namespace {

// potv reads the shared record; every test starts and ends with it all zero.
class Potv : public testing::Test {
protected:
  void SetUp() override { mass = MassRecord{}; }
  void TearDown() override { mass = MassRecord{}; }
  static void select(double gpar1, double gpar2) {
    mass.gpar1() = gpar1;
    mass.gpar2() = gpar2;
  }
};

// Every fixture test restores the record, so whatever the order the shared record
// is as at load: all zero, and potv in bond coordinates.
TEST(MassRecord, SharedRecordIsZeroAndNamesTheFourthAndFifthValues) {
  for (const double x : mass.value) EXPECT_EQ(x, 0.0);
  MassRecord r;
  r.gpar1() = 0.25;
  r.gpar2() = 0.75;
  EXPECT_EQ(r.value[3], 0.25);
  EXPECT_EQ(r.value[4], 0.75);
  const MassRecord& cr = r;
  EXPECT_EQ(cr.gpar1(), 0.25);
  EXPECT_EQ(cr.gpar2(), 0.75);
}

// gpar1 == 0 selects bond coordinates whatever gpar2 holds.
TEST_F(Potv, BondCoordinatesWhenGpar1IsZero) {
  const double cs = std::cos(1.824);
  EXPECT_NEAR(potv(1.81, 1.81, cs), 2.3642576620762203e-08, 1e-15 * 2.3642576620762203e-08);
  for (const double gpar2 : {0.0, 0.3, 1.0}) {
    select(0.0, gpar2);
    EXPECT_EQ(potv(1.81, 1.81, cs), pots(1.81, 1.81, portable::acos(cs))) << gpar2;
    EXPECT_EQ(potv(2.0, 1.7, -0.3), pots(2.0, 1.7, portable::acos(-0.3))) << gpar2;
  }
}

struct GeometryCase {
  const char* name;
  double gpar1, gpar2, a, b, cs;
  double d1, d2, theta;
  double tolerance;  // absolute, on d1, d2 and theta
};

// Jacobi-type (gpar2 == 0) with P at the H-H midpoint, and the general case.
// The collinear rows are known to 10 digits (as a is), the others to 16; 1e-15 is a
// few units in the last place for either.
const GeometryCase kGeometryCases[] = {
    {"Jacobi, T-shaped", 0.5, 0.0, 2.862431083, 1.1, 0.0, 1.8050977608515109, 1.8050977608515109, 1.831022551927142,
     1e-15},
    {"Jacobi, oblique", 0.5, 0.0, 2.862431083, 1.1, 0.3, 1.5211100120770813, 2.05011711461105, 1.8429890930305917,
     1e-15},
    {"Jacobi, O beyond the first H side", 0.5, 0.0, 2.862431083, 1.1, 1.0, 0.3312155415, 2.5312155415, std::numbers::pi,
     1e-15},
    {"Jacobi, O beyond the second H side", 0.5, 0.0, 2.862431083, 1.1, -1.0, 2.5312155415, 0.3312155415,
     std::numbers::pi, 1e-15},
    {"Jacobi, at the threshold", 0.5, 0.0, 2.862431083, 1.1, 0.999999999999991, 0.3312155415, 2.5312155415,
     std::numbers::pi, 1e-15},
    {"Jacobi, O at P", 0.5, 0.0, 2.862431083, 0.0, 0.3, 1.4312155415, 1.4312155415, std::numbers::pi, 1e-15},
    {"general", 0.1, 0.2, 1.7, 1.8, -0.25, 1.680919206691755, 1.8012155181359735, 1.516880688123614, 1e-15},
};

TEST_F(Potv, GeometryOfEachCoordinateSystem) {
  for (const auto& c : kGeometryCases) {
    SCOPED_TRACE(c.name);
    select(c.gpar1, c.gpar2);
    const BondGeometry g = potv_geometry(c.a, c.b, c.cs);
    EXPECT_NEAR(g.r1, c.d1, c.tolerance);
    EXPECT_NEAR(g.r2, c.d2, c.tolerance);
    EXPECT_NEAR(g.theta, c.theta, c.tolerance);
    EXPECT_EQ(potv(c.a, c.b, c.cs), pots(g.r1, g.r2, g.theta));
  }
}

TEST_F(Potv, JacobiEnergyAtTheTShape) {
  select(0.5, 0.0);
  EXPECT_NEAR(potv(2.862431083, 1.1, 0.0), 1.5875093179175997e-05, 1e-15 * 1.5875093179175997e-05);
}

// The general case against its vector meaning: with A, B in a plane (lengths a, b,
// cosine cs), the bond vectors are r1 = (A + g2 B)/(1 - g1 g2), r2 = (B + g1 A)/(1 - g1 g2).
TEST_F(Potv, GeneralCaseMatchesTheVectorConstruction) {
  const double params[][5] = {{0.1, 0.2, 1.7, 1.8, -0.25}, {-0.3, 0.4, 2.1, 1.6, 0.6}, {0.05, -0.05, 1.8, 1.8, -0.9}};
  for (const auto& p : params) {
    const double g1 = p[0], g2 = p[1], a = p[2], b = p[3], cs = p[4];
    select(g1, g2);
    const double ax = a, ay = 0.0;
    const double bx = b * cs, by = b * std::sqrt(1.0 - cs * cs);
    const double den = 1.0 - g1 * g2;
    const double r1x = (ax + g2 * bx) / den, r1y = (ay + g2 * by) / den;
    const double r2x = (bx + g1 * ax) / den, r2y = (by + g1 * ay) / den;
    const double d1 = std::hypot(r1x, r1y), d2 = std::hypot(r2x, r2y);
    const double theta = std::acos((r1x * r2x + r1y * r2y) / (d1 * d2));
    const BondGeometry g = potv_geometry(a, b, cs);
    EXPECT_NEAR(g.r1, d1, 1e-14) << g1 << " " << g2;
    EXPECT_NEAR(g.r2, d2, 1e-14) << g1 << " " << g2;
    EXPECT_NEAR(g.theta, theta, 1e-13) << g1 << " " << g2;
  }
}

TEST_F(Potv, OutOfDomainInputGivesNan) {
  EXPECT_TRUE(std::isnan(potv(1.81, 1.81, 1.5)));  // arccos of 1.5
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  select(0.5, 0.0);
  EXPECT_TRUE(std::isnan(potv(nan, 1.1, 0.3)));
  select(0.1, 0.2);
  EXPECT_TRUE(std::isnan(potv(1.7, 1.8, nan)));
}

}  // namespace
}  // namespace wexla
