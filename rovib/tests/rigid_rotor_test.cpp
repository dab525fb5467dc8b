// The rigid rotor at the equilibrium geometry: its constants against the
// moments of inertia worked out another way, and the levels of the rigid top
// against the closed forms of J = 1 and of the symmetric top and against a
// dense diagonalisation of the whole (2J + 1) x (2J + 1) matrix.
#include "rovib/rigid_rotor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "potential/constants.h"
#include "potential/radau.h"
#include "tests/support/jacobi.h"

namespace wexla::rovib {
namespace {

// cm-1 of a moment of inertia in u bohr^2.
double constant_of(double moment_amu_bohr2) { return kAutocm / (2.0 * moment_amu_bohr2 * kElectronMassesPerAmu); }

// A symmetric bent molecule: the moment about the bisector, 2 m r^2
// sin^2(theta/2), and about the in-plane axis across it, 2 m M / (2 m + M)
// r^2 cos^2(theta/2); the larger of the two in-plane moments is B's.
TEST(EquilibriumRotor, WatersConstantsAreThoseOfTheBentMoleculeInClosedForm) {
  const double r = kBondEquilibrium.r1, theta = std::acos(kBondEquilibrium.cb);
  for (const char* name : {"H2O", "D2O", "H2-18O"}) {
    SCOPED_TRACE(name);
    const Isotopologue& m = *find_isotopologue(name);
    const double bisector = 2 * m.m1 * r * r * std::pow(std::sin(theta / 2), 2);
    const double across = 2 * m.m1 * m.m2 / (2 * m.m1 + m.m2) * r * r * std::pow(std::cos(theta / 2), 2);
    const RotationalConstants c = equilibrium_rotational_constants(m);
    EXPECT_NEAR(c.a, constant_of(across), 1e-10 * c.a);
    EXPECT_NEAR(c.b, constant_of(bisector), 1e-10 * c.b);
    EXPECT_NEAR(c.c, constant_of(across + bisector), 1e-10 * c.c);
  }
  const RotationalConstants water = equilibrium_rotational_constants(*find_isotopologue("H2O"));
  EXPECT_NEAR(water.a, 27.381, 1e-3);
  EXPECT_NEAR(water.b, 14.578, 1e-3);
  EXPECT_NEAR(water.c, 9.513, 1e-3);
}

// Unequal end masses turn the principal axes away from the bisector: the
// moments from the full 3 x 3 tensor, set up with atom 3 on the x axis and
// about the central atom moved to the centre of mass, diagonalised densely.
TEST(EquilibriumRotor, UnequalEndMassesTakeTheTensorsPrincipalMoments) {
  const double r = kBondEquilibrium.r1, cb = kBondEquilibrium.cb, sb = std::sqrt(1 - cb * cb);
  for (const char* name : {"HDO", "HD-18O"}) {
    SCOPED_TRACE(name);
    const Isotopologue& m = *find_isotopologue(name);
    const double mass[3] = {m.m1, m.m2, m.m3};
    const double pos[3][3] = {{r * cb, r * sb, 0}, {0, 0, 0}, {r, 0, 0}};
    const double total = m.m1 + m.m2 + m.m3;
    double com[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i)
      for (int k = 0; k < 3; ++k) com[k] += mass[i] * pos[i][k] / total;
    std::vector<double> tensor(9, 0.0);
    for (int i = 0; i < 3; ++i) {
      double q[3], q2 = 0;
      for (int k = 0; k < 3; ++k) q[k] = pos[i][k] - com[k], q2 += q[k] * q[k];
      for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) tensor[a + 3 * b] += mass[i] * ((a == b ? q2 : 0.0) - q[a] * q[b]);
    }
    const testing::DenseEigen moments = testing::jacobi_eigen(tensor, 3);
    const RotationalConstants c = equilibrium_rotational_constants(m);
    EXPECT_NEAR(c.a, constant_of(moments.values[0]), 1e-9 * c.a);
    EXPECT_NEAR(c.b, constant_of(moments.values[1]), 1e-9 * c.b);
    EXPECT_NEAR(c.c, constant_of(moments.values[2]), 1e-9 * c.c);
  }
}

// The (2J + 1) x (2J + 1) matrix of the top in |J K>, K = -J .. J.
std::vector<double> dense_top(const RotationalConstants& rc, int J) {
  const int d = 2 * J + 1;
  const double jj = J * (J + 1.0);
  std::vector<double> h(static_cast<std::size_t>(d) * d, 0.0);
  for (int K = -J; K <= J; ++K) {
    h[(K + J) * (d + 1)] = 0.5 * (rc.b + rc.c) * (jj - K * K) + rc.a * K * K;
    if (K + 2 <= J) {
      const double e = 0.25 * (rc.b - rc.c) * std::sqrt((jj - K * (K + 1.0)) * (jj - (K + 1.0) * (K + 2.0)));
      h[(K + J) + d * (K + 2 + J)] = h[(K + 2 + J) + d * (K + J)] = e;
    }
  }
  return h;
}

TEST(EquilibriumRotor, LevelsAreTheTopsEigenvalues) {
  const RotationalConstants water = equilibrium_rotational_constants(*find_isotopologue("H2O"));
  // J = 0 and 1 in closed form: 0; B + C (1_01), A + C (1_11), A + B (1_10).
  EXPECT_EQ(rigid_rotor_levels(water, 0), std::vector<double>{0.0});
  const std::vector<double> one = rigid_rotor_levels(water, 1);
  ASSERT_EQ(one.size(), 3u);
  EXPECT_NEAR(one[0], water.b + water.c, 1e-12);
  EXPECT_NEAR(one[1], water.a + water.c, 1e-12);
  EXPECT_NEAR(one[2], water.a + water.b, 1e-12);
  // A prolate symmetric top (B = C): B J(J + 1) + (A - B) K^2, |K| > 0 twice.
  const RotationalConstants prolate{20.0, 5.0, 5.0};
  const std::vector<double> p = rigid_rotor_levels(prolate, 4);
  const std::vector<double> expected = {100, 115, 115, 160, 160, 235, 235, 340, 340};
  ASSERT_EQ(p.size(), expected.size());
  for (std::size_t i = 0; i < p.size(); ++i) EXPECT_NEAR(p[i], expected[i], 1e-11) << i;
  // Water's, HDO's and D2O's tops up to J = 30 against the dense matrix.
  for (const char* name : {"H2O", "HDO", "D2O"}) {
    const RotationalConstants rc = equilibrium_rotational_constants(*find_isotopologue(name));
    for (const int J : {2, 3, 7, 12, 20, 30}) {
      SCOPED_TRACE(std::string(name) + " J = " + std::to_string(J));
      const std::vector<double> levels = rigid_rotor_levels(rc, J);
      const testing::DenseEigen dense = testing::jacobi_eigen(dense_top(rc, J), 2 * J + 1);
      ASSERT_EQ(levels.size(), dense.values.size());
      for (std::size_t i = 0; i < levels.size(); ++i)
        EXPECT_NEAR(levels[i], dense.values[i], 1e-10 * dense.values.back()) << i;
    }
  }
}

}  // namespace
}  // namespace wexla::rovib
