// The span constructor of SturmMatrix, and bounds that stay finite when the
// coupling beta(n), outside every T_k, is too large to add.
#include "tridiagonal/sturm.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace wexla {
namespace {

LanczosMatrix matrix(std::vector<double> alpha, std::vector<double> beta) {
  LanczosMatrix m;
  m.alpha = std::move(alpha);
  m.beta = std::move(beta);
  m.sk.assign(m.alpha.size(), 0.0);
  return m;
}

TEST(SturmSpans, SameMatrixAsTheLanczosMatrixConstructor) {
  const LanczosMatrix m = matrix({0.3, -0.1, 0.25, 0.05, 0.4}, {0.02, 0.11, 0.07, 0.003, 0.9});
  const SturmMatrix from_matrix(m);
  const SturmMatrix with_last(m.alpha, m.beta);
  EXPECT_EQ(with_last.lower_bound(), from_matrix.lower_bound());
  EXPECT_EQ(with_last.upper_bound(), from_matrix.upper_bound());
  EXPECT_EQ(with_last.norm(), from_matrix.norm());
  // Without beta(n): the same counts and eigenvalues, tighter bounds.
  const SturmMatrix inner(m.alpha, std::span<const double>(m.beta).first(4));
  EXPECT_GT(inner.lower_bound(), from_matrix.lower_bound());
  for (int k = 1; k <= 5; ++k) {
    for (int i = 1; i <= k; ++i) {
      EXPECT_EQ(inner.eigenvalue(k, i), from_matrix.eigenvalue(k, i)) << k << " " << i;
      EXPECT_EQ(inner.count(k, inner.eigenvalue(k, i) + 1e-9), i) << k << " " << i;
    }
  }
}

// beta(n) of 1e308 makes 2 max|beta| overflow: the bounds were infinite and every
// bisected eigenvalue NaN, although no T_k reads that coupling.
TEST(SturmSpans, HugeLastCouplingLeavesTheEigenvaluesFinite) {
  const double max = std::numeric_limits<double>::max();
  const double cases[] = {1e308, max, -max};
  for (const double last : cases) {
    const LanczosMatrix m = matrix({0.5, 0.1, 0.3}, {0.01, 0.02, last});
    const SturmMatrix s(m);
    EXPECT_TRUE(std::isfinite(s.lower_bound())) << last;
    EXPECT_TRUE(std::isfinite(s.upper_bound())) << last;
    const SturmMatrix inner(m.alpha, std::span<const double>(m.beta).first(2));
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(s.eigenvalue(3, i), inner.eigenvalue(3, i)) << last << " " << i;
    std::vector<SturmMatrix::Cluster> clusters;
    s.eigenvalues_below(3, 1.0, 1e-12, clusters);
    ASSERT_EQ(clusters.size(), 3u) << last;
    for (const auto& c : clusters) EXPECT_TRUE(std::isfinite(c.value)) << last;
  }
}

}  // namespace
}  // namespace wexla
