// The vibrational dipole matrices between the per-k point bases, against the
// closed forms of the independent calculation (data/rot_dipole_8x8x8_J0J2.txt):
// the integrals s_k(a, b) of phi^(k+1)_a sqrt(1 - x^2) phi^k_b, exact with
// k + n + 1 Gauss-Legendre points and wrong by ~0.1 with k + n, and the charge
// model's matrices.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "angular/gauss_legendre.h"
#include "angular/projection_bases.h"
#include "dipole/charges.h"
#include "dipole/units.h"
#include "linelist/tests/support.h"
#include "linelist/vibrational_dipole.h"

namespace wexla::linelist {
namespace {

// s_k(a, b) of the fixture, 1-based, its functions taking a positive first
// coefficient in the Legendre functions without phase: the point functions of
// angular/projection_bases.h.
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
  const QuadratureRule rule = gauss_legendre(points);
  const ProjectionBases bases(n, k + 1);
  std::vector<double> upper(n), lower(n), s(static_cast<std::size_t>(n) * n, 0.0);
  for (int q = 0; q < points; ++q) {
    point_functions(bases, k + 1, rule.x[q], upper);
    point_functions(bases, k, rule.x[q], lower);
    const double root = std::sqrt(1.0 - rule.x[q] * rule.x[q]);
    for (int a = 0; a < n; ++a)
      for (int b = 0; b < n; ++b) s[a * n + b] += rule.w[q] * upper[a] * root * lower[b];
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
      for (const Element& e : in.elements) EXPECT_NEAR(s[(e.a - 1) * n + (e.b - 1)], e.value, kBasisTolerance);
      double sum = 0.0;
      for (double x : s) sum += x;
      EXPECT_NEAR(sum, in.sum, 10 * kBasisTolerance);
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
// (q/alpha) R1 s_k. Exact with no extra points, the same with eight; the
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
          EXPECT_NEAR(exact.x(k, i, j)[(e.a - 1) * n + (e.b - 1)], q_alpha * R1 * e.value, 3 * kBasisTolerance);
        for (std::size_t e = 0; e < z.size(); ++e) EXPECT_NEAR(more.x(k, i, j)[e], exact.x(k, i, j)[e], 1e-14 * scale);
      }
}

}  // namespace
}  // namespace wexla::linelist
