#include "angular/gauss_legendre.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "angular/gsleg.h"
#include "angular/legendre.h"

namespace wexla {
namespace {

// q points integrate every polynomial up to degree 2q - 1 exactly: the
// normalised Legendre functions up to degree q - 1 are orthonormal under the
// rule to the accuracy of the header; the points ascend strictly inside
// (-1, 1).
TEST(GaussLegendre, IntegratesThePolynomialsOfDegreeUpTo2qMinus1) {
  struct Case {
    int q;
    double tolerance;
  };
  for (const Case c :
       {Case{1, 1e-16}, Case{2, 1e-15}, Case{7, 1e-15}, Case{30, 3e-15}, Case{105, 2e-14}, Case{kLegm, 5e-14}}) {
    const QuadratureRule rule = gauss_legendre(c.q);
    ASSERT_EQ(rule.x.size(), static_cast<std::size_t>(c.q));
    EXPECT_GT(rule.x.front(), -1.0);
    EXPECT_LT(rule.x.back(), 1.0);
    EXPECT_TRUE(std::adjacent_find(rule.x.begin(), rule.x.end(), std::greater_equal<>()) == rule.x.end());
    std::vector<double> overlap(static_cast<std::size_t>(c.q) * c.q, 0.0), p(c.q + 1);
    for (int j = 0; j < c.q; ++j) {
      sylm(c.q, c.q - 1, 0, rule.x[j], p);
      for (int a = 0; a < c.q; ++a)
        for (int b = 0; b < c.q; ++b) overlap[a + static_cast<std::size_t>(c.q) * b] += rule.w[j] * p[a] * p[b];
    }
    double worst = 0.0;
    for (int a = 0; a < c.q; ++a)
      for (int b = 0; b < c.q; ++b)
        worst = std::max(worst, std::abs(overlap[a + static_cast<std::size_t>(c.q) * b] - (a == b ? 1.0 : 0.0)));
    EXPECT_LT(worst, c.tolerance) << "q " << c.q;
  }
}

}  // namespace
}  // namespace wexla
