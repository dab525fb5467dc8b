#include "angular/projection_bases.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "angular/gauss_legendre.h"

namespace wexla {
namespace {

// The point functions of an order are its discrete variable representation:
// positive at their own point, zero at the others (to gsleg's eigenvectors,
// converged to about 1e-12), orthonormal on [-1, 1] to rounding
// (Gauss-Legendre with k + n points integrates the products, (1 - x^2)^k
// times a polynomial of degree 2n - 2, exactly); for one point, a few and the
// default 30, from the lowest orders to the highest degree the bases allow.
// These are the functions of every angular sum of the system: the rotational
// Hamiltonian's couplings, the exchange operator and the dipole's matrices.
TEST(ProjectionBases, PointFunctionsAreTheDiscreteVariableFunctionsOfTheirOrder) {
  struct Case {
    int n;
    std::vector<int> orders;
  };
  const Case cases[] = {{1, {0, 1, 5}}, {8, {0, 1, 2, 3, 4, 5}}, {30, {0, 1, 2, 7, 8, 31, 50, 120, 270}}};
  for (const Case& c : cases) {
    const int kN = c.n, kTop = kMaxAngularDegree + 1 - kN;
    const ProjectionBases bases(kN, kTop);
    ASSERT_EQ(bases.kmax(), kTop);
    for (int k : c.orders) {
      SCOPED_TRACE("n " + std::to_string(kN) + ", order " + std::to_string(k));
      const auto x = bases.x(k);
      ASSERT_GT(x.front(), -1.0);
      ASSERT_LT(x.back(), 1.0);
      ASSERT_TRUE(std::is_sorted(x.begin(), x.end()));
      std::vector<double> phi(kN);
      double elsewhere = 0.0;
      for (int i = 0; i < kN; ++i) {
        point_functions(bases, k, x[i], phi);
        const double own = phi[i];
        EXPECT_GT(own, 0.0) << "point " << i;
        for (int j = 0; j < kN; ++j)
          if (j != i) elsewhere = std::max(elsewhere, std::abs(phi[j]) / own);
      }
      EXPECT_LT(elsewhere, 1e-10);
      const QuadratureRule g = gauss_legendre(k + kN);
      std::vector<double> overlap(static_cast<std::size_t>(kN) * kN, 0.0);
      for (std::size_t q = 0; q < g.x.size(); ++q) {
        point_functions(bases, k, g.x[q], phi);
        for (int i = 0; i < kN; ++i)
          for (int j = 0; j < kN; ++j) overlap[i + static_cast<std::size_t>(kN) * j] += g.w[q] * phi[i] * phi[j];
      }
      double worst = 0.0;
      for (int i = 0; i < kN; ++i)
        for (int j = 0; j < kN; ++j)
          worst = std::max(worst, std::abs(overlap[i + static_cast<std::size_t>(kN) * j] - (i == j ? 1.0 : 0.0)));
      EXPECT_LT(worst, 1e-13);
    }
  }
}

}  // namespace
}  // namespace wexla
