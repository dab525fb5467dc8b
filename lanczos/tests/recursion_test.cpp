// The start vector, the three-term recursion and the accumulation of Ritz
// vectors.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "lanczos/page_ahead.h"
#include "lanczos/recursion.h"
#include "lanczos/ritz.h"
#include "lanczos/start_vector.h"
#include "lanczos/tests/operators.h"
#include "parallel/thread_team.h"

namespace wexla::lanczos {
namespace {

bool same_bits(std::span<const double> a, std::span<const double> b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

// A symmetric n x n matrix with entries from the start-vector generator.
test::DenseOperator random_symmetric(int n, std::uint64_t seed) {
  std::vector<double> v(static_cast<std::size_t>(n) * n);
  start_vector(seed, v);
  std::vector<double> a(v.size());
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < n; ++i)
      a[static_cast<std::size_t>(j) * n + i] = v[static_cast<std::size_t>(std::max(i, j)) * n + std::min(i, j)] * n;
  }
  return test::DenseOperator(n, std::move(a));
}

TEST(StartVector, NormalisedReproducibleAndDistinctPerSeed) {
  struct Case {
    std::uint64_t seed;
    int n;
  };
  const Case cases[] = {{0, 1}, {1, 2}, {2, 1000}, {0xffffffffffffffffULL, 333}, {12345, 18600}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "seed " << c.seed << " n " << c.n);
    std::vector<double> a(static_cast<std::size_t>(c.n)), b(a.size()), other(a.size());
    start_vector(c.seed, a);
    start_vector(c.seed, b);
    start_vector(c.seed + 1, other);
    EXPECT_TRUE(same_bits(a, b));
    double ss = 0.0, sum = 0.0, big = 0.0;
    for (const double x : a) {
      ss += x * x;
      sum += x;
      big = std::fmax(big, std::fabs(x));
    }
    EXPECT_NEAR(ss, 1.0, 1e-14);
    if (c.n >= 1000) {
      // Uniform in (-1, 1) before normalisation (mean 0, mean square 1/3): the
      // sum of the components is of order 1, none exceeds sqrt(3 / n) by much.
      EXPECT_LT(std::fabs(sum), 5.0);
      EXPECT_LT(big, std::sqrt(3.0 / c.n) * 1.1);
    }
    if (c.n >= 2) {
      EXPECT_FALSE(same_bits(a, other));
    }
  }
}

TEST(Recursion, TridiagonalIsTheProjectionAndVectorsAreOrthonormal) {
  // Few steps on a random matrix: orthogonality is not yet lost, so Q^T A Q = T.
  const int n = 60, steps = 12;
  test::DenseOperator op = random_symmetric(n, 7);
  Recursion rec(op, steps);
  std::vector<double> q1(n);
  start_vector(3, q1);
  rec.start(q1);
  std::vector<std::vector<double>> q;
  for (int k = 0; k < steps; ++k) {
    q.emplace_back(rec.current().begin(), rec.current().end());
    rec.step();
  }
  std::vector<double> aq(n);
  for (int i = 0; i < steps; ++i) {
    op.apply(q[i], aq);
    for (int j = 0; j < steps; ++j) {
      double qq = 0.0, qaq = 0.0;
      for (int p = 0; p < n; ++p) {
        qq += q[i][p] * q[j][p];
        qaq += q[j][p] * aq[p];
      }
      const double t = i == j ? rec.alpha()[i] : (std::abs(i - j) == 1 ? rec.beta()[std::min(i, j)] : 0.0);
      EXPECT_NEAR(qq, i == j ? 1.0 : 0.0, 1e-12) << i << " " << j;
      EXPECT_NEAR(qaq, t, 1e-11 * n) << i << " " << j;
    }
  }
  EXPECT_EQ(rec.matvecs(), steps);
}

TEST(Recursion, RestartReproducesEveryCoefficientAndVectorBitForBit) {
  const int n = 200, steps = 300;  // beyond n: orthogonality long lost, still reproducible
  test::DenseOperator op = random_symmetric(n, 11);
  Recursion rec(op, steps);
  std::vector<double> q1(n);
  start_vector(5, q1);
  rec.start(q1);
  std::vector<double> vectors;
  for (int k = 0; k < steps; ++k) {
    vectors.insert(vectors.end(), rec.current().begin(), rec.current().end());
    rec.step();
  }
  const std::vector<double> alpha(rec.alpha().begin(), rec.alpha().end());
  const std::vector<double> beta(rec.beta().begin(), rec.beta().end());
  rec.start(q1);
  for (int k = 0; k < steps; ++k) {
    ASSERT_TRUE(same_bits(rec.current(), std::span<const double>(vectors).subspan(static_cast<std::size_t>(k) * n, n)))
        << "vector " << k + 1;
    rec.step();
  }
  EXPECT_TRUE(same_bits(rec.alpha(), alpha));
  EXPECT_TRUE(same_bits(rec.beta(), beta));
  EXPECT_EQ(rec.matvecs(), 2 * steps);
}

TEST(Recursion, InvariantSubspaceEndsTheRecursion) {
  // One dimension: q_1 = +-1 exactly, H q_1 = 2 q_1, beta_1 = 0 exactly.
  test::DiagonalOperator op(std::vector<double>(1, 2.0));
  Recursion rec(op, 10);
  std::vector<double> q1(1);
  start_vector(1, q1);
  rec.start(q1);
  rec.step();
  EXPECT_TRUE(rec.exhausted());
  EXPECT_EQ(rec.steps(), 1);
  EXPECT_EQ(rec.alpha()[0], 2.0);
  EXPECT_EQ(rec.beta()[0], 0.0);
}

TEST(RitzAccumulator, SameBitsAsThePlainDoubleLoop) {
  // Sizes around the buffer of 16 vectors and the tile of 256 elements; the
  // tiles added by no team, or by teams of several threads (fewer threads than
  // tiles, and more).
  struct Case {
    int count, dim, steps, threads;
  };
  const Case cases[] = {{1, 1, 1, 0},      {3, 255, 15, 0}, {2, 256, 16, 0},  {5, 257, 17, 0},
                        {17, 1000, 40, 0}, {4, 513, 33, 0}, {5, 257, 17, 3},  {17, 1000, 40, 2},
                        {6, 5000, 37, 4},  {1, 300, 3, 7},  {9, 2049, 16, 16}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << " x " << c.dim << ", " << c.steps << " steps, team of " << c.threads);
    std::vector<double> q(static_cast<std::size_t>(c.steps) * c.dim), coef(static_cast<std::size_t>(c.steps) * c.count);
    start_vector(21, q);
    start_vector(22, coef);
    std::unique_ptr<parallel::ThreadTeam> team =
        c.threads > 0 ? std::make_unique<parallel::ThreadTeam>(c.threads) : nullptr;
    RitzAccumulator acc(c.count, c.dim, team.get());
    std::vector<double> plain(static_cast<std::size_t>(c.count) * c.dim, 0.0);
    for (int k = 0; k < c.steps; ++k) {
      const std::span<const double> qk = std::span<const double>(q).subspan(static_cast<std::size_t>(k) * c.dim, c.dim);
      const std::span<const double> ck =
          std::span<const double>(coef).subspan(static_cast<std::size_t>(k) * c.count, c.count);
      acc.add(qk, ck);
      for (int i = 0; i < c.count; ++i) {
        for (int p = 0; p < c.dim; ++p) plain[static_cast<std::size_t>(i) * c.dim + p] += ck[i] * qk[p];
      }
    }
    for (int i = 0; i < c.count; ++i) {
      EXPECT_TRUE(
          same_bits(acc.vector(i), std::span<const double>(plain).subspan(static_cast<std::size_t>(i) * c.dim, c.dim)))
          << "vector " << i;
    }
  }
}

// The helper that brings pages in ahead never changes a value: what the
// writer wrote, vector after vector as the recursion does, reads back intact,
// whether the helper keeps ahead (a small storage, a long lead), falls behind
// (a lead of less than a page) or is not there; and a storage destroyed while
// its helper is still at work ends cleanly.
TEST(PageAhead, ValuesWrittenReadBackWhateverTheHelperDoes) {
  const struct Case {
    const char* name;
    std::size_t vectors, dim, ahead;
    bool helper;
  } cases[] = {
      {"no helper", 40, 3001, 0, false},
      {"long lead", 40, 3001, 32 * 3001, true},
      {"lead below a page", 200, 1000, 100, true},
      {"lead past the end", 3, 5000, 1000000, true},
  };
  for (const Case& c : cases) {
    PageAhead pages(c.vectors * c.dim, c.ahead, c.helper);
    std::vector<double> v(c.dim);
    for (std::size_t k = 0; k < c.vectors; ++k) {
      start_vector(100 + k, v);
      pages.reach((k + 1) * c.dim);
      std::copy(v.begin(), v.end(), pages.data() + k * c.dim);
    }
    for (std::size_t k = 0; k < c.vectors; ++k) {
      start_vector(100 + k, v);
      EXPECT_TRUE(same_bits(std::span<const double>(pages.data() + k * c.dim, c.dim), v)) << c.name << " vector " << k;
    }
  }
  PageAhead busy(std::size_t{1} << 24, std::size_t{1} << 24, true);
  busy.reach(1);
}

TEST(NormaliseWithSign, UnitLengthAndLargestComponentPositive) {
  struct Case {
    std::vector<double> in, out;
  };
  const Case cases[] = {
      {{3.0, -4.0}, {-0.6, 0.8}},
      {{-3.0, 4.0}, {-0.6, 0.8}},
      {{0.0, -2.0, 2.0}, {0.0, 1.0 / std::sqrt(2.0), -1.0 / std::sqrt(2.0)}},  // first of equal magnitudes
      {{-5.0}, {1.0}},
  };
  for (const Case& c : cases) {
    std::vector<double> y = c.in;
    normalise_with_sign(y);
    for (std::size_t i = 0; i < y.size(); ++i) EXPECT_NEAR(y[i], c.out[i], 1e-15) << i;
  }
}

}  // namespace
}  // namespace wexla::lanczos
