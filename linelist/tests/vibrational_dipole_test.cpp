// The angular point functions at any x, their quadrature, and the vibrational
// dipole matrices between the per-k point bases, against the closed forms of
// the independent calculation (data/rot_dipole_8x8x8_J0J2.txt): the integrals
// s_k(a, b) of theta^(k+1)_a sqrt(1 - x^2) theta^k_b, exact with k + n + 1
// Gauss-Legendre points and wrong by ~0.1 with k + n, and the charge model's
// matrices.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "dipole/charges.h"
#include "dipole/units.h"
#include "linelist/point_functions.h"
#include "linelist/tests/support.h"
#include "linelist/vibrational_dipole.h"
#include "rovib/angular_blocks.h"

namespace wexla::linelist {
namespace {

// The point bases are the rotational basis's (the same gsleg call), and the
// functions are a DVR: orthonormal under a rule exact for their products,
// each zero at the other points of its block and of sign (-1)^k at its own.
TEST(PointFunctions, AreTheBasisFunctionsOfTheBlocks) {
  for (int n : {1, 8, 30}) {
    const rovib::AngularBlocks blocks = rovib::angheg_blocks(5, 5, n);  // k = 0 .. 5
    for (int k = 0; k <= 5; ++k) {
      SCOPED_TRACE("n " + std::to_string(n) + " k " + std::to_string(k));
      const PointBasis basis(k, n);
      EXPECT_TRUE(test::same_bits(basis.points(), blocks.x(k)));
      const Quadrature rule = gauss_legendre(k + n);
      const std::vector<double> table = weighted_values(basis, rule);
      std::vector<double> values(n), work(n + 1);
      for (int a = 0; a < n; ++a) {
        for (int b = 0; b < n; ++b) {
          double overlap = 0.0;
          for (int q = 0; q < rule.size(); ++q) overlap += table[q * n + a] * table[q * n + b];
          EXPECT_NEAR(overlap, a == b ? 1.0 : 0.0, 1e-13);
        }
        basis.values(basis.points()[a], values, work);
        for (int b = 0; b < n; ++b) {
          if (b != a) {
            EXPECT_NEAR(values[b], 0.0, 1e-10 * std::abs(values[a]));
          }
        }
        EXPECT_GT(values[a] * (k % 2 == 0 ? 1.0 : -1.0), 0.0);
      }
    }
  }
}

// s_k(a, b) of the fixture, 1-based, its functions taking a positive first
// coefficient: ours are (-1)^k theirs, so s_k changes sign.
struct Element {
  int a, b;
  double value;
};
struct Integrals {
  int k;
  std::vector<Element> elements;
  double sum;
};
const Integrals kIntegrals[] = {
    {0,
     {{1, 1, 0.2607778580932289},
      {1, 2, 0.18739253660038852},
      {2, 1, -0.06610372359747213},
      {4, 5, 0.048437383195004902},
      {8, 8, 0.26077785809322912},
      {8, 1, 0.0056538538931794353}},
     5.6040632351837978},
    {1,
     {{1, 1, 0.37355040895718877},
      {1, 2, 0.17122341218973047},
      {2, 1, -0.075122786030300648},
      {4, 5, 0.040597640857580275},
      {8, 8, 0.37355040895718883},
      {8, 1, 0.0079079335923058353}},
     5.9761046924350083},
};

std::vector<double> mixed_integrals(int k, int n, int points) {
  const Quadrature rule = gauss_legendre(points);
  const std::vector<double> upper = weighted_values(PointBasis(k + 1, n), rule);
  const std::vector<double> lower = weighted_values(PointBasis(k, n), rule);
  std::vector<double> s(static_cast<std::size_t>(n) * n, 0.0);
  for (int q = 0; q < points; ++q) {
    const double root = std::sqrt(1.0 - rule.points[q] * rule.points[q]);
    for (int a = 0; a < n; ++a)
      for (int b = 0; b < n; ++b) s[a * n + b] += upper[q * n + a] * root * lower[q * n + b];
  }
  return s;
}

// gsleg's coefficients u are eigenvectors converged to about 1e-12 (the
// independent calculation's to 1e-15), which bounds the agreement.
constexpr double kBasisTolerance = 1e-12;

TEST(PointFunctions, QuadratureOfNeighbouringBlocksIsExactFromKPlusNPlusOnePoints) {
  constexpr int n = 8;
  for (const Integrals& in : kIntegrals) {
    SCOPED_TRACE("k " + std::to_string(in.k));
    for (int extra : {1, 2, 9}) {
      const std::vector<double> s = mixed_integrals(in.k, n, in.k + n + extra);
      for (const Element& e : in.elements) EXPECT_NEAR(s[(e.a - 1) * n + (e.b - 1)], -e.value, kBasisTolerance);
      double sum = 0.0;
      for (double x : s) sum += x;
      EXPECT_NEAR(sum, -in.sum, 10 * kBasisTolerance);
    }
    // The bare rule of k + n points misses the top degree.
    const std::vector<double> exact = mixed_integrals(in.k, n, in.k + n + 1);
    const std::vector<double> bare = mixed_integrals(in.k, n, in.k + n);
    double worst = 0.0;
    for (std::size_t i = 0; i < exact.size(); ++i) worst = std::max(worst, std::abs(bare[i] - exact[i]));
    EXPECT_GT(worst, 0.05);
    EXPECT_LT(worst, 0.3);
  }
}

// The charge model on the fixture's radial grid: Z_k diagonal at the points,
// (q/alpha)(R1 x + R2) (to the convergence of the basis's u); X_k =
// -(q/alpha) R1 s_k. Exact with no extra points, the same with eight; the
// same bits for any team size.
TEST(VibrationalDipole, ChargeModelMatrices) {
  test::complete_constants_once();
  const rovib::Masses water = rovib::Masses::water();
  const rovib::RadialGrid grid = rovib::sine_radial_grid(8, 1.0, 3.4, water.m1());
  constexpr int n = 8;
  parallel::ThreadTeam one(1), four(4);
  const VibrationalDipole exact({grid.points, grid.points, n, 2, 0}, dipole::Charges(), water.electron(), one);
  const VibrationalDipole more({grid.points, grid.points, n, 2, 8}, dipole::Charges(), water.electron(), one);
  const VibrationalDipole threads({grid.points, grid.points, n, 2, 8}, dipole::Charges(), water.electron(), four);
  EXPECT_EQ(exact.quadrature_points(), 10);
  const double q_alpha = 0.34932128647248351 / dipole::kDebye;
  for (int k = 0; k <= 2; ++k)
    for (int i = 0; i < 8; ++i)
      for (int j = 0; j < 8; ++j) {
        const std::span<const double> z = exact.z(k, i, j);
        const double R1 = grid.points[i], R2 = grid.points[j], scale = q_alpha * (R1 + R2);
        for (int a = 0; a < n; ++a)
          for (int b = 0; b < n; ++b) {
            const double want = a == b ? q_alpha * (R1 * exact.points(k)[a] + R2) : 0.0;
            EXPECT_NEAR(z[a * n + b], want, 3 * kBasisTolerance * scale);
          }
        EXPECT_TRUE(test::same_bits(more.z(k, i, j), threads.z(k, i, j)));
        for (std::size_t e = 0; e < z.size(); ++e) EXPECT_NEAR(more.z(k, i, j)[e], z[e], 1e-14 * scale);
        if (k == 2) continue;
        EXPECT_TRUE(test::same_bits(more.x(k, i, j), threads.x(k, i, j)));
        for (const Element& e : kIntegrals[k].elements)
          EXPECT_NEAR(exact.x(k, i, j)[(e.a - 1) * n + (e.b - 1)], -q_alpha * R1 * e.value, 3 * kBasisTolerance);
        for (std::size_t e = 0; e < z.size(); ++e) EXPECT_NEAR(more.x(k, i, j)[e], exact.x(k, i, j)[e], 1e-14 * scale);
      }
}

}  // namespace
}  // namespace wexla::linelist
