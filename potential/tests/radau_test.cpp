#include "potential/radau.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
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
  const double re = kBondEquilibrium.r1, cb = kBondEquilibrium.cb;
  EXPECT_EQ(kBondEquilibrium.r2, re);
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

// Atomic masses, u: H, D, 16O.
constexpr double kH = 1.00782503207, kD = 2.01410177812, kO = 15.99491461956;

// Molecules with their map coefficients (for HDO, atom 1 is D).
struct MoleculeCase {
  const char* name;
  AtomMasses masses;
  double alpha, A, B;
};
const MoleculeCase kMolecules[] = {
    {"H2O", {kH, kO, kH}, 0.9423826859231, 0.97119134296155, -0.02880865703844998},
    {"HDO", {kD, kO, kH}, 0.91711072127473725, 0.9447546369737726, -0.027643915699035328},
};

TEST(Radau, MapCoefficientsOfEachMolecule) {
  for (const MoleculeCase& c : kMolecules) {
    const RadauMap map = radau_map(c.masses);
    expect_close(map.alpha, c.alpha, c.name);
    expect_close(map.A, c.A, c.name);
    expect_close(map.B, c.B, c.name);
  }
  // The record's masses and the same masses given explicitly: the same bits.
  const Bdata loaded;
  const RadauCoords a = bondtorad(1.7, 1.95, -0.2, loaded);
  const RadauCoords b = bondtorad(1.7, 1.95, -0.2, AtomMasses{loaded.amh1, loaded.amo, loaded.amh2});
  EXPECT_EQ(a.R1, b.R1);
  EXPECT_EQ(a.R2, b.R2);
  EXPECT_EQ(a.cR, b.cR);
}

// Geometric meaning, computed from Cartesian positions: the canonical point lies on
// the line from the central atom to the centre of mass of the outer atoms, the
// fraction 1 - alpha of the way; R1, R2 are the outer atoms' distances from it.
TEST(Radau, DistancesFromTheCanonicalPoint) {
  for (const MoleculeCase& c : kMolecules) {
    const AtomMasses& m = c.masses;
    const double alpha = std::sqrt(m.m2 / (m.m1 + m.m2 + m.m3));
    const double r1 = 1.7, r2 = 1.95, cb = std::cos(1.9);
    const double x1 = r1, y1 = 0.0;                                 // A1
    const double x3 = r2 * cb, y3 = r2 * std::sqrt(1.0 - cb * cb);  // A3; A2 at origin
    const double mx = (m.m1 * x1 + m.m3 * x3) / (m.m1 + m.m3);
    const double my = (m.m1 * y1 + m.m3 * y3) / (m.m1 + m.m3);
    const double px = (1.0 - alpha) * mx, py = (1.0 - alpha) * my;
    const double u1x = x1 - px, u1y = y1 - py, u3x = x3 - px, u3y = y3 - py;
    const double R1 = std::hypot(u1x, u1y), R2 = std::hypot(u3x, u3y);
    const RadauCoords r = bondtorad(r1, r2, cb, m);
    EXPECT_NEAR(r.R1, R1, 1e-14) << c.name;
    EXPECT_NEAR(r.R2, R2, 1e-14) << c.name;
    EXPECT_NEAR(r.cR, (u1x * u3x + u1y * u3y) / (R1 * R2), 1e-14) << c.name;
    const BondCoords back = radtobond(r, m);
    EXPECT_NEAR(back.r1, r1, 1e-14) << c.name;
    EXPECT_NEAR(back.r2, r2, 1e-14) << c.name;
    EXPECT_NEAR(back.cb, cb, 1e-14) << c.name;
  }
}

// The Radau vectors leave the kinetic energy free of cross terms: for any
// positions and velocities of the three atoms,
//   1/2 M |V_cm|^2 + 1/2 m1 |dR1/dt|^2 + 1/2 m3 |dR2/dt|^2 = sum_i 1/2 m_i |v_i|^2,
// R1 = A r1 + B r2 and R2 = (A - 1) r1 + (1 + B) r2 built from the bond vectors
// r1 = x1 - x2, r2 = x3 - x2 with the coefficients of radau_map (the map is
// linear, so the velocities transform as the positions). At each geometry
// bondtorad gives the lengths of these vectors and the cosine between them.
TEST(Radau, KineticEnergyHasNoCrossTermsForUnequalMasses) {
  using V3 = std::array<double, 3>;
  std::uint64_t state = 20240611;
  auto uniform = [&state] {  // splitmix64 of a counter, in [-1, 1)
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z = z ^ (z >> 31);
    return static_cast<double>(z >> 11) * 0x1.0p-52 - 1.0;
  };
  auto random_vector = [&](double scale) { return V3{scale * uniform(), scale * uniform(), scale * uniform()}; };
  auto combine = [](double a, const V3& u, double b, const V3& v) {
    return V3{a * u[0] + b * v[0], a * u[1] + b * v[1], a * u[2] + b * v[2]};
  };
  auto dot = [](const V3& u, const V3& v) { return u[0] * v[0] + u[1] * v[1] + u[2] * v[2]; };
  for (const MoleculeCase& c : kMolecules) {
    const AtomMasses& m = c.masses;
    const RadauMap map = radau_map(m);
    const double total = m.m1 + m.m2 + m.m3;
    for (int trial = 0; trial < 6; ++trial) {
      const V3 x2 = random_vector(0.5);
      const V3 x1 = combine(1.0, x2, 1.0, combine(1.8, V3{1.0, 0.0, 0.0}, 1.0, random_vector(0.4)));
      const V3 x3 = combine(1.0, x2, 1.0, combine(1.8, V3{-0.3, 0.95, 0.0}, 1.0, random_vector(0.4)));
      const V3 v1 = random_vector(1.0), v2 = random_vector(1.0), v3 = random_vector(1.0);
      auto radau_vectors = [&](const V3& p1, const V3& p2, const V3& p3) {
        const V3 b1 = combine(1.0, p1, -1.0, p2), b3 = combine(1.0, p3, -1.0, p2);
        return std::array<V3, 2>{combine(map.A, b1, map.B, b3), combine(map.A - 1.0, b1, 1.0 + map.B, b3)};
      };
      const auto R = radau_vectors(x1, x2, x3);
      const auto dR = radau_vectors(v1, v2, v3);
      V3 vcm{};
      for (int d = 0; d < 3; ++d) vcm[d] = (m.m1 * v1[d] + m.m2 * v2[d] + m.m3 * v3[d]) / total;
      const double cartesian = 0.5 * (m.m1 * dot(v1, v1) + m.m2 * dot(v2, v2) + m.m3 * dot(v3, v3));
      const double radau = 0.5 * (total * dot(vcm, vcm) + m.m1 * dot(dR[0], dR[0]) + m.m3 * dot(dR[1], dR[1]));
      EXPECT_NEAR(radau, cartesian, 1e-13 * cartesian) << c.name << " trial " << trial;

      const V3 b1 = combine(1.0, x1, -1.0, x2), b3 = combine(1.0, x3, -1.0, x2);
      const double r1 = std::sqrt(dot(b1, b1)), r2 = std::sqrt(dot(b3, b3));
      const RadauCoords r = bondtorad(r1, r2, dot(b1, b3) / (r1 * r2), m);
      const double R1 = std::sqrt(dot(R[0], R[0])), R2 = std::sqrt(dot(R[1], R[1]));
      EXPECT_NEAR(r.R1, R1, 1e-14 * R1) << c.name << " trial " << trial;
      EXPECT_NEAR(r.R2, R2, 1e-14 * R2) << c.name << " trial " << trial;
      EXPECT_NEAR(r.cR, dot(R[0], R[1]) / (R1 * R2), 1e-14) << c.name << " trial " << trial;
    }
  }
}

TEST(Radau, NanInputComesBackAsNan) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_TRUE(std::isnan(bondtorad(nan, 1.8, 0.0).R1));
  EXPECT_TRUE(std::isnan(radtobond(1.8, 1.8, nan).cb));
}

}  // namespace
}  // namespace wexla
