/*
 * Runs angheg on storage preset to a sentinel and checks both the values it writes and the entries
 * it must leave alone. Small cases are compared with closed forms or fixed numbers; larger ones
 * with direct gsleg calls and with the symmetry between the two coupling directions.
 */
#include "angular/angheg.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "angular/gsleg.h"

namespace wexla {
namespace {

constexpr double kSentinel = -555.0;

// Caller storage of the four arrays, preset to a sentinel.
struct Blocks {
  std::vector<double> x = std::vector<double>(kBlocks * kBlockPoints, kSentinel);
  std::vector<double> t = std::vector<double>(kBlockMatricesSize, kSentinel);
  // The views below point into these vectors, which must therefore be declared first; a copied
  // Blocks would still view the original's storage.
  std::vector<double> up = t, down = t;
  BlockPoints xk{x};
  BlockMatrices tk{t}, cp{up}, cm{down};
  void run(int J, int p, int n) { angheg(xk, tk, cp, cm, J, p, n); }
};

// True when block k of a holds the sentinel everywhere.
bool untouched(const BlockMatrices& a, int k) {
  // Scans the full 120 x 120 block, so a write beyond the leading n x n part is caught too.
  for (int i = 1; i <= kBlockPoints; ++i)
    for (int j = 1; j <= kBlockPoints; ++j)
      if (a(k, j, i) != kSentinel) return false;
  return true;
}

bool untouched(const BlockPoints& a, int k) {
  for (int i = 1; i <= kBlockPoints; ++i)
    if (a(k, i) != kSentinel) return false;
  return true;
}

TEST(Angheg, EvenJPlusPGivesBlocksFromZeroWithTheRootTwoCoupling) {
  Blocks b;
  b.run(1, 1, 2);
  const double r2 = std::sqrt(2.0);
  for (int i = 1; i <= 2; ++i) {
    // Here f = sqrt(2 * 2) = 2, the only common degree l = 1 has root sqrt(2), and each
    // coefficient has size 1/sqrt(2), giving 2 * sqrt(2) / 2 = sqrt(2). The order 1 coefficient is
    // negative at both points, the order 0 one only at point 1, hence the signs.
    EXPECT_NEAR(b.cp(0, i, 1), r2, 1e-14) << i;
    EXPECT_NEAR(b.cp(0, i, 2), -r2, 1e-14) << i;
  }
  for (int i = 1; i <= 2; ++i)
    for (int i2 = 1; i2 <= 2; ++i2) EXPECT_NEAR(b.cm(1, i2, i), b.cp(0, i, i2), 1e-14) << i << ", " << i2;
  // With two functions the points are plus and minus the single coupling X(2,1): sqrt(1/3) for
  // order 0, sqrt(3/15) for order 1.
  EXPECT_NEAR(b.xk(0, 1), -1 / std::sqrt(3.0), 1e-15);
  EXPECT_NEAR(b.xk(1, 2), 1 / std::sqrt(5.0), 1e-15);
  EXPECT_TRUE(untouched(b.cp, 1));  // k = J couples upwards to nothing
  EXPECT_TRUE(untouched(b.cm, 0));  // k = kmin couples downwards to nothing
  for (int k = 2; k < kBlocks; ++k) {
    EXPECT_TRUE(untouched(b.xk, k)) << k;
    EXPECT_TRUE(untouched(b.tk, k)) << k;
  }
  EXPECT_EQ(b.xk(0, 3), kSentinel);  // only n points per block
  EXPECT_EQ(b.tk(0, 3, 1), kSentinel);
  EXPECT_EQ(b.tk(0, 1, 3), kSentinel);
}

TEST(Angheg, OddJPlusPGivesBlocksFromOne) {
  Blocks b;
  b.run(2, 1, 3);
  // For order 2 the squared couplings are 1/7 and 4/21; they add up to 1/3, so the points are 0
  // and +-1/sqrt(3).
  EXPECT_NEAR(b.xk(2, 1), -1 / std::sqrt(3.0), 1e-15);
  EXPECT_NEAR(b.xk(2, 2), 0.0, 1e-15);
  EXPECT_NEAR(b.xk(2, 3), 1 / std::sqrt(3.0), 1e-15);
  EXPECT_NEAR(b.cp(1, 1, 1), 3.618708418174, 1e-12);
  EXPECT_NEAR(b.cp(1, 1, 2), -3.055050463304, 1e-12);
  // Both middle points lie at x = 0, where block 1 has only degrees 1 and 3 and block 2 only 2 and
  // 4, so no term survives.
  EXPECT_NEAR(b.cp(1, 2, 2), 0.0, 1e-12);
  EXPECT_TRUE(untouched(b.xk, 0));
  EXPECT_TRUE(untouched(b.tk, 0));
  EXPECT_TRUE(untouched(b.cp, 0));
  EXPECT_TRUE(untouched(b.cp, 2));
  EXPECT_TRUE(untouched(b.cm, 0));
  EXPECT_TRUE(untouched(b.cm, 1));
}

TEST(Angheg, NoBlockBelowTheLowestProjectionWritesNothing) {
  Blocks b;
  b.run(0, 1, 4);
  const std::vector<double> x0(b.x.size(), kSentinel), t0(b.t.size(), kSentinel);
  EXPECT_EQ(b.x, x0);
  EXPECT_EQ(b.t, t0);
  EXPECT_EQ(b.up, t0);
  EXPECT_EQ(b.down, t0);

  b.run(0, 0, 4);  // one block, no couplings
  EXPECT_NEAR(b.xk(0, 1), -0.8611363115940526, 1e-15);
  EXPECT_NEAR(b.tk(0, 1, 1), 4.087129070825, 1e-12);
  EXPECT_EQ(b.up, t0);
  EXPECT_EQ(b.down, t0);
}

// Every block is gsleg's basis of its order, to the bit; the couplings in both
// directions agree to rounding; and an n = 1 basis has no common degree, so its
// couplings are zero.
TEST(Angheg, BlocksAreTheOrderBasesAndCmIsTheTransposeOfCp) {
  struct Case {
    int J, p, n;
  };
  // The last case reaches the degree limit, 7 + 114 - 1 = 120.
  for (const Case c : {Case{3, 0, 5}, Case{7, 1, 9}, Case{4, 1, 1}, Case{7, 0, 114}}) {
    SCOPED_TRACE("J = " + std::to_string(c.J) + ", p = " + std::to_string(c.p) + ", n = " + std::to_string(c.n));
    Blocks b;
    b.run(c.J, c.p, c.n);
    const int kmin = (c.J + c.p) % 2;
    for (int k = kmin; k <= c.J; ++k) {
      int n = c.n;
      std::vector<double> x(n), t(static_cast<std::size_t>(n) * n), u(t.size());
      // gsleg overwrites n, hence the local copy; the leading dimension is n here but 120 inside
      // angheg, and the bits must still agree.
      gsleg(n, n, x, t, k, u);
      for (int i = 1; i <= c.n; ++i) {
        ASSERT_EQ(b.xk(k, i), x[i - 1]) << "k = " << k;
        for (int j = 1; j <= c.n; ++j) ASSERT_EQ(b.tk(k, j, i), t[(j - 1) + c.n * (i - 1)]) << "k = " << k;
      }
    }
    for (int k = kmin; k <= c.J - 1; ++k) {
      double scale = 0.0;
      for (int i = 1; i <= c.n; ++i)
        for (int i2 = 1; i2 <= c.n; ++i2) scale = std::max(scale, std::fabs(b.cp(k, i, i2)));
      for (int i = 1; i <= c.n; ++i)
        for (int i2 = 1; i2 <= c.n; ++i2) {
          // The tolerance grows with the largest coupling; the added 1 keeps it above zero when
          // all couplings vanish.
          ASSERT_NEAR(b.cm(k + 1, i2, i), b.cp(k, i, i2), 1e-13 * (1.0 + scale)) << k << ": " << i << ", " << i2;
          if (c.n == 1) {
            ASSERT_EQ(b.cp(k, i, i2), 0.0);
          }
        }
    }
  }
}

}  // namespace
}  // namespace wexla
