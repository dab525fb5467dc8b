#include "potential/poth2o.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "potential/pots.h"

namespace wexla {
namespace {

constexpr double kDeg = 180.0 / std::numbers::pi;

struct NormalCase {
  double q1, q3;
  double v;          // hartree, 16 significant digits
  double r1, r2;     // bohr, 10 digits
  double angle_deg;  // 9 digits
  // Relative agreement required of v. Near the reference geometry the shifted
  // cosine x = cos(theta) + 0.2503... is about 1e-4, so one ulp of the angle or
  // of its cosine moves v by about 1e-14 relative.
  double relative = 1e-15;
};

const NormalCase kNormalCases[] = {
    {0.0, 0.0, 3.125163451148574e-07, 1.809472373, 1.809471539, 104.550176, 1e-13},
    {0.2, 0.0, 1.342048289602085e-02, 1.665637664, 1.665636833, 104.456357},
    {-0.2, 0.0, 9.281437549186537e-03, 1.953308115, 1.953307280, 104.630178},
    {0.0, 0.2, 1.200974843105689e-02, 1.663174857, 1.955807095, 104.507552},
    {0.0, -0.2, 1.200988715295345e-02, 1.955807940, 1.663174036, 104.507538},
};

TEST(V, ReferenceValuesAndGeometry) {
  for (const auto& c : kNormalCases) {
    SCOPED_TRACE(testing::Message() << "q1 = " << c.q1 << ", q3 = " << c.q3);
    EXPECT_NEAR(v(c.q1, c.q3), c.v, c.relative * c.v);
    const BondGeometry g = normal_geometry(c.q1, 0.0, c.q3);
    EXPECT_NEAR(g.r1, c.r1, 1e-9);
    EXPECT_NEAR(g.r2, c.r2, 1e-9);
    EXPECT_NEAR(g.theta * kDeg, c.angle_deg, 1e-6);
  }
}

// The reference geometry is slightly asymmetric; symmetrising the tables would make
// these two equal.
TEST(V, AntisymmetricStretchIsNotExactlyMirrorSymmetric) {
  const double difference = v(0.0, -0.2) - v(0.0, 0.2);
  EXPECT_GT(difference, 1.3e-7);
  EXPECT_LT(difference, 1.5e-7);
}

TEST(V, IsPoth2oWithTheBendAtZero) {
  for (const auto& c : kNormalCases) {
    EXPECT_EQ(v(c.q1, c.q3), poth2o(c.q1, 0.0, c.q3));
  }
}

// The bend coordinate opens or closes the angle and leaves the bonds nearly alone.
TEST(Poth2o, BendChangesMainlyTheAngle) {
  const BondGeometry ref = normal_geometry(0.0, 0.0, 0.0);
  for (const double q2 : {-0.2, 0.2}) {
    const BondGeometry g = normal_geometry(0.0, q2, 0.0);
    EXPECT_GT(std::abs(g.theta - ref.theta) * kDeg, 5.0) << q2;
    EXPECT_LT(std::abs(g.r1 - ref.r1), 0.02) << q2;
    EXPECT_LT(std::abs(g.r2 - ref.r2), 0.02) << q2;
    EXPECT_EQ(poth2o(0.0, q2, 0.0), pots(g.r1, g.r2, g.theta)) << q2;
  }
  // q2 > 0 closes the angle.
  EXPECT_LT(normal_geometry(0.0, 0.2, 0.0).theta, ref.theta);
}

// The tables are mass-weighted normal modes about a centred reference geometry, to
// the precision of their digits; a mistyped entry breaks one of these.
TEST(Poth2o, TablesAreMassWeightedNormalModes) {
  const double m[3] = {15.99491461956, 1.00782503207, 1.00782503207};
  const std::array<double, 9>* modes[3] = {&kVl1, &kVl2, &kVl3};
  for (int c = 0; c < 3; ++c) {
    double centre = 0.0;
    for (int a = 0; a < 3; ++a) centre += m[a] * kRexyz[3 * a + c];
    EXPECT_NEAR(centre, 0.0, 1e-8) << "reference centre of mass, component " << c;
  }
  for (int i = 0; i < 3; ++i) {
    const auto& d = *modes[i];
    for (int j = 0; j < 3; ++j) {
      double dot = 0.0;
      for (int k = 0; k < 9; ++k) dot += m[k / 3] * d[k] * (*modes[j])[k];
      EXPECT_NEAR(dot, i == j ? 1.0 : 0.0, 3e-5) << "modes " << i + 1 << ", " << j + 1;
    }
    for (int c = 0; c < 3; ++c) {
      double shift = 0.0;
      for (int a = 0; a < 3; ++a) shift += m[a] * d[3 * a + c];
      EXPECT_NEAR(shift, 0.0, 1e-4) << "mode " << i + 1 << " moves the centre, component " << c;
    }
    // Eckart: no first-order rotation about the reference geometry (only the y
    // component can be nonzero for motion in the x-z plane).
    double rotation = 0.0;
    for (int a = 0; a < 3; ++a) {
      rotation += m[a] * (kRexyz[3 * a + 2] * d[3 * a] - kRexyz[3 * a] * d[3 * a + 2]);
    }
    EXPECT_NEAR(rotation, 0.0, 3e-5) << "mode " << i + 1;
    for (int a = 0; a < 3; ++a) EXPECT_EQ(d[3 * a + 1], 0.0);
  }
  const BondGeometry ref = normal_geometry(0.0, 0.0, 0.0);
  const double rhh = std::sqrt(ref.r1 * ref.r1 + ref.r2 * ref.r2 - 2.0 * ref.r1 * ref.r2 * std::cos(ref.theta));
  EXPECT_NEAR(rhh, 2.862431083, 1e-9);
}

TEST(Poth2o, NanInputComesBackAsNan) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_TRUE(std::isnan(v(nan, 0.0)));
  EXPECT_TRUE(std::isnan(v(0.0, nan)));
  EXPECT_TRUE(std::isnan(poth2o(0.0, nan, 0.0)));
}

}  // namespace
}  // namespace wexla
