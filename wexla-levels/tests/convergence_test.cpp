// The data of the convergence diagram: step counts and the eigenvalues of the
// leading matrices.
#include "wexla-levels/convergence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "wexla-levels/tests/problems.h"

namespace wexla {
namespace {

TEST(ConvergenceDiagram, StepCountsRunFromSmallToKl) {
  for (const int kl : {1, 3, 40, 10000}) {
    const std::vector<int> ks = sample_step_counts(kl);
    ASSERT_FALSE(ks.empty());
    EXPECT_EQ(ks.front(), std::min(kl, 5));
    EXPECT_EQ(ks.back(), kl);
    EXPECT_TRUE(std::is_sorted(ks.begin(), ks.end()));
    EXPECT_EQ(std::adjacent_find(ks.begin(), ks.end()), ks.end());
    EXPECT_LE(ks.size(), 121u);
  }
  const std::vector<int> ks = sample_step_counts(10000);
  EXPECT_GE(ks.size(), 100u);
  // Dense at small k: a sixth of the counts below 1 % of kl.
  EXPECT_GE(std::count_if(ks.begin(), ks.end(), [](int k) { return k < 100; }), 20);
}

TEST(ConvergenceDiagram, EachSampleHoldsTheEigenvaluesOfItsLeadingMatrix) {
  // 240 plain Lanczos steps: copies of converged levels in the later samples.
  const LanczosMatrix m = testing::mirror_problem().matrix;
  const SturmMatrix s(m);
  const std::vector<int> ks = {5, 30, 240};
  const auto d = convergence_diagram(s, ks, 0.5, 1e-12);
  ASSERT_EQ(d.size(), 3u);
  for (const ConvergenceSample& c : d) {
    int total = 0;
    for (const auto& cl : c.clusters) {
      EXPECT_NEAR(cl.value, s.eigenvalue(c.k, cl.first), 1e-11);
      EXPECT_LT(cl.value, 0.5);
      total += cl.multiplicity;
    }
    EXPECT_EQ(total, s.count(c.k, 0.5)) << c.k;
  }
}

}  // namespace
}  // namespace wexla
