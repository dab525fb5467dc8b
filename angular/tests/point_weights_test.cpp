// The weights of an order-m point basis by the Christoffel function: the
// quadrature on the basis' own points that integrates every product of two
// of its functions (the defining property), and for m = 0 the Gauss-Legendre
// weights of gsleg's first row.
#include "angular/point_weights.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "angular/gsleg.h"
#include "angular/legendre.h"

namespace wexla {
namespace {

struct Basis {
  std::vector<double> x, u;  // points; u(a, j) at a + n j
};

Basis gsleg_basis(int m, int n) {
  Basis b;
  b.x.resize(n);
  std::vector<double> t(static_cast<std::size_t>(n) * n);
  b.u.resize(static_cast<std::size_t>(n) * n);
  int count = n;
  gsleg(n, count, b.x, t, m, b.u);
  EXPECT_EQ(count, n);
  return b;
}

TEST(PointWeights, IntegrateEveryProductOfTheBasisFunctionsOnItsPoints) {
  const struct { int m, n; } cases[] = {{0, 1}, {0, 8}, {0, 30}, {1, 1}, {1, 12}, {3, 30}, {7, 30}, {20, 30}, {50, 40}};
  for (const auto& c : cases) {
    SCOPED_TRACE("m = " + std::to_string(c.m) + ", n = " + std::to_string(c.n));
    const Basis b = gsleg_basis(c.m, c.n);
    std::vector<double> w(c.n);
    point_weights(c.m, b.x, w);
    // p(j, a) = (-1)^m Pbar_{m+a}^m(x_j).
    std::vector<double> p(static_cast<std::size_t>(c.n) * (c.n + 1));
    for (int j = 0; j < c.n; ++j) sylm(c.n, c.n - 1, c.m, b.x[j], std::span(p).subspan(j * (c.n + 1), c.n + 1));
    double worst = 0;
    for (int a = 0; a < c.n; ++a) {
      for (int a2 = 0; a2 < c.n; ++a2) {
        double s = 0;
        for (int j = 0; j < c.n; ++j) s += w[j] * p[j * (c.n + 1) + a] * p[j * (c.n + 1) + a2];
        worst = std::max(worst, std::fabs(s - (a == a2 ? 1.0 : 0.0)));
      }
    }
    EXPECT_LT(worst, 1e-11);
    // The point function of point j is 1/sqrt(w_j) there:
    // phi_j(x_j) = sum_a u(a, j) p(j, a).
    for (int j = 0; j < c.n; ++j) {
      double phi = 0;
      for (int a = 0; a < c.n; ++a) phi += b.u[a + static_cast<std::size_t>(c.n) * j] * p[j * (c.n + 1) + a];
      EXPECT_NEAR(phi * std::sqrt(w[j]), 1.0, 1e-10) << j;
    }
    if (c.m == 0) {
      double sum = 0;
      for (int j = 0; j < c.n; ++j) {
        sum += w[j];
        const double u1 = b.u[static_cast<std::size_t>(c.n) * j];
        EXPECT_NEAR(w[j], 2.0 * u1 * u1, 1e-11) << j;  // gsleg's vectors, to about 1e-11
      }
      EXPECT_NEAR(sum, 2.0, 1e-13);
    }
  }
}

}  // namespace
}  // namespace wexla
