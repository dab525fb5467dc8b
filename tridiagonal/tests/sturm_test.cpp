#include "tridiagonal/sturm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <span>
#include <vector>

#include "tests/support/diagonal_lanczos.h"

namespace wexla {
namespace {

LanczosMatrix tridiagonal(std::vector<double> alpha, std::vector<double> beta) {
  LanczosMatrix m;
  m.alpha = std::move(alpha);
  m.beta = std::move(beta);
  m.beta.resize(m.alpha.size(), 0.0);
  m.sk.assign(m.alpha.size(), 0.0);
  return m;
}

// A Lanczos matrix with ghosts: 120 plain steps on a 40-dimensional operator.
LanczosMatrix ghostly_matrix() {
  testing::DiagonalProblem p;
  std::mt19937_64 g(11);
  std::uniform_real_distribution<double> u(-1, 1);
  for (int j = 0; j < 40; ++j) {
    p.lambda.push_back(0.02 * (j + 1) + 0.001 * j * j);
    p.sum_vector.push_back(1.0);
    p.start.push_back(u(g));
  }
  testing::LanczosSteps steps = testing::plain_lanczos_steps(p, 120);
  LanczosMatrix m;
  m.alpha = std::move(steps.alpha);
  m.beta = std::move(steps.beta);
  m.sk = std::move(steps.sk);
  return m;
}

TEST(SturmCounts, VectorisedCountsEqualTheScalarLoopForEveryShift) {
  const LanczosMatrix m = ghostly_matrix();
  const SturmMatrix s(m);
  // Shifts where rounding decides: at the eigenvalues themselves (ghost clusters
  // included), a hair beside them, at the diagonal entries (zero pivots), outside.
  std::vector<double> x = {s.lower_bound(), s.upper_bound(), 0.0, -1.0, 10.0};
  for (int i = 1; i <= m.order(); i += 3) {
    const double e = s.eigenvalue(m.order(), i);
    x.insert(x.end(), {e, std::nextafter(e, 0.0), std::nextafter(e, 1.0), m.alpha[i - 1]});
  }
  for (const int k : {1, 2, 7, 60, m.order()}) {
    // Every batch length, so that full and partial blocks are both exercised.
    for (std::size_t len = 1; len <= 19; ++len) {
      for (std::size_t start = 0; start + len <= x.size(); start += 7) {
        const std::span<const double> shifts(x.data() + start, len);
        std::vector<int> got(len);
        s.counts(k, shifts, got);
        for (std::size_t j = 0; j < len; ++j) {
          ASSERT_EQ(got[j], s.count(k, shifts[j])) << "k=" << k << " x=" << shifts[j];
        }
      }
    }
  }
}

struct SpectrumCase {
  const char* name;
  std::vector<double> alpha, beta;
  std::vector<double> eigenvalues;  // ascending
};

std::vector<SpectrumCase> spectrum_cases() {
  std::vector<SpectrumCase> cases;
  // The second-difference matrix: 2 - 2 cos(j pi / (n + 1)).
  SpectrumCase toeplitz{"second difference n=7", std::vector<double>(7, 2.0), std::vector<double>(6, -1.0), {}};
  for (int j = 1; j <= 7; ++j) toeplitz.eigenvalues.push_back(2.0 - 2.0 * std::cos(j * std::numbers::pi / 8));
  cases.push_back(toeplitz);
  cases.push_back({"no coupling, unsorted diagonal", {3, 1, 2}, {0, 0}, {1, 2, 3}});
  cases.push_back({"zero pivot at the shift 0", {0, 0}, {1}, {-1, 1}});
  cases.push_back({"2 x 2", {2, 1}, {1}, {(3 - std::sqrt(5.0)) / 2, (3 + std::sqrt(5.0)) / 2}});
  cases.push_back({"triple eigenvalue", {5, 5, 5}, {0, 0}, {5, 5, 5}});
  return cases;
}

TEST(SturmBisection, FindsKnownSpectra) {
  for (const SpectrumCase& c : spectrum_cases()) {
    SCOPED_TRACE(c.name);
    const SturmMatrix s(tridiagonal(c.alpha, c.beta));
    const int n = s.order();
    for (int i = 1; i <= n; ++i) {
      EXPECT_NEAR(s.eigenvalue(n, i), c.eigenvalues[i - 1], 4e-16 * 8) << "index " << i;
    }
    // A count is of the eigenvalues strictly below the shift.
    EXPECT_EQ(s.count(n, c.eigenvalues.front() - 1e-9), 0);
    EXPECT_EQ(s.count(n, c.eigenvalues.back() + 1e-9), n);
  }
}

TEST(SturmBisection, LeadingMatricesAreTheirOwnProblems) {
  // T_k of the second-difference matrix is the second-difference matrix of order k.
  const SturmMatrix s(tridiagonal(std::vector<double>(50, 2.0), std::vector<double>(49, -1.0)));
  for (const int k : {1, 2, 5, 17, 50}) {
    for (int i = 1; i <= k; i += 4) {
      EXPECT_NEAR(s.eigenvalue(k, i), 2.0 - 2.0 * std::cos(i * std::numbers::pi / (k + 1)), 1e-14) << k << " " << i;
    }
  }
}

TEST(SturmMultisection, ClustersCountCopiesAndSeparateCloseLevels) {
  // Diagonal entries joined by couplings of 1e-10: the entries are the
  // eigenvalues to rounding; 0.3 three times (copies), 0.5 and 0.5 + 1e-7.
  const SturmMatrix s(tridiagonal({0.3, 0.5, 0.3, 0.9, 0.3, 0.5 + 1e-7, 0.2}, std::vector<double>(6, 1e-10)));
  std::vector<SturmMatrix::Cluster> cl;
  s.eigenvalues_below(7, 0.8, 1e-12, cl);
  ASSERT_EQ(cl.size(), 4u);
  const double values[] = {0.2, 0.3, 0.5, 0.5 + 1e-7};
  const int firsts[] = {1, 2, 5, 6};
  const int mult[] = {1, 3, 1, 1};
  for (int j = 0; j < 4; ++j) {
    EXPECT_NEAR(cl[j].value, values[j], 1e-12);
    EXPECT_EQ(cl[j].first, firsts[j]);
    EXPECT_EQ(cl[j].multiplicity, mult[j]);
  }
  // On a leading matrix only its own rows count.
  s.eigenvalues_below(3, 0.8, 1e-12, cl);
  ASSERT_EQ(cl.size(), 2u);
  EXPECT_EQ(cl[0].multiplicity, 2);
  EXPECT_NEAR(cl[1].value, 0.5, 1e-12);
  // Nothing below the lowest eigenvalue.
  s.eigenvalues_below(7, 0.1, 1e-12, cl);
  EXPECT_TRUE(cl.empty());
}

TEST(SturmMultisection, AgreesWithSingleBisectionOnAGhostlyMatrix) {
  const LanczosMatrix m = ghostly_matrix();
  const SturmMatrix s(m);
  std::vector<SturmMatrix::Cluster> cl;
  s.eigenvalues_below(m.order(), 0.6, 1e-13, cl);
  int total = 0;
  for (const auto& c : cl) {
    EXPECT_EQ(c.first, total + 1);
    for (int i = c.first; i < c.first + c.multiplicity; ++i) EXPECT_NEAR(c.value, s.eigenvalue(m.order(), i), 2e-13);
    total += c.multiplicity;
  }
  EXPECT_EQ(total, s.count(m.order(), 0.6));
  EXPECT_GT(total, static_cast<int>(cl.size()));  // the recursion did produce copies
}

// The span constructor, and bounds that stay finite when the coupling beta(n),
// outside every T_k, is too large to add.
TEST(SturmSpans, SameMatrixAsTheLanczosMatrixConstructor) {
  const LanczosMatrix m = tridiagonal({0.3, -0.1, 0.25, 0.05, 0.4}, {0.02, 0.11, 0.07, 0.003, 0.9});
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
    const LanczosMatrix m = tridiagonal({0.5, 0.1, 0.3}, {0.01, 0.02, last});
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
