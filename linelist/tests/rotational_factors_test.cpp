// The 3j symbols with one momentum 1 against the general (Racah) formula at
// small J and against their orthogonality and a closed form at J = 60; the
// selection rules of the blocks against the factors they imply.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "linelist/rotational_factors.h"
#include "linelist/selection.h"
#include "linelist/tests/support.h"

namespace wexla::linelist {
namespace {

TEST(Wigner3jOne, EqualsTheGeneralFormulaAtSmallJ) {
  int nonzero = 0;
  for (int j1 = 0; j1 <= 9; ++j1)
    for (int j3 = std::max(0, j1 - 2); j3 <= j1 + 2; ++j3)
      for (int m1 = -j1 - 1; m1 <= j1 + 1; ++m1)
        for (int q = -2; q <= 2; ++q)
          for (int m3 = -j3 - 1; m3 <= j3 + 1; ++m3) {
            const double closed = wigner_3j_one(j1, m1, q, j3, m3);
            const double general = std::abs(q) <= 1 ? test::racah_3j(j1, 1, j3, m1, q, m3) : 0.0;
            EXPECT_NEAR(closed, general, 1e-15) << j1 << " " << m1 << " " << q << " " << j3 << " " << m3;
            if (general != 0.0) ++nonzero;
          }
  EXPECT_GT(nonzero, 800);
}

// At J = 60 (no factorial formula in doubles): each column orthonormal,
// sum_{m1, q} (2 j3 + 1) (j1 1 j3; m1 q m3)^2 = 1, and the tabulated
// (J J 1; K -K 0) = (-1)^(J - K) K / sqrt(J (J + 1)(2J + 1)), whose columns 2
// and 3 exchanged (an odd permutation, the factor (-1)^(2J + 1)) give
// (J 1 J; K 0 -K).
TEST(Wigner3jOne, StaysAccurateAtJ60) {
  for (int J = 58; J <= 62; ++J) {
    for (int j3 = J - 1; j3 <= J + 1; ++j3)
      for (int m3 = -j3; m3 <= j3; m3 += 7) {
        double sum = 0.0;
        for (int q = -1; q <= 1; ++q) {
          const double w = wigner_3j_one(J, -m3 - q, q, j3, m3);
          sum += (2.0 * j3 + 1.0) * w * w;
        }
        EXPECT_NEAR(sum, 1.0, 4e-15) << J << " " << j3 << " " << m3;
      }
    for (int K = -J; K <= J; ++K) {
      const double form = -((J - K) % 2 == 0 ? 1.0 : -1.0) * K / std::sqrt(J * (J + 1.0) * (2.0 * J + 1.0));
      EXPECT_NEAR(wigner_3j_one(J, K, 0, J, -K), form, 1e-16);
    }
  }
}

// For every pair of blocks up to J = 6: some factor is nonzero exactly when
// the selection rules allow the pair, and the pairs the rules exclude have
// every factor exactly zero.
TEST(Selection, AllowedPairsAreThoseWithFactors) {
  std::vector<BlockId> blocks;
  for (int J = 0; J <= 6; ++J)
    for (int kmin = 0; kmin <= std::min(J, 1); ++kmin) blocks.push_back({J, kmin});
  int allowed_count = 0;
  for (const BlockId& a : blocks)
    for (const BlockId& b : blocks) {
      const RotationalFactors f = rotational_factors(a, b);
      double largest = 0.0;
      for (const std::vector<double>* v : {&f.A, &f.down, &f.up})
        for (double x : *v) largest = std::max(largest, std::abs(x));
      if (allowed(a, b)) {
        EXPECT_GT(largest, 0.1) << a.J << a.kmin << "-" << b.J << b.kmin;
        ++allowed_count;
      } else {
        EXPECT_EQ(largest, 0.0) << a.J << a.kmin << "-" << b.J << b.kmin;
      }
    }
  // The two blocks of each J = 1 .. 6 with each other, each with the block of
  // J + 1 of the same kmin (J = 0 has one block): 6 + 1 + 2 x 5 pairs.
  EXPECT_EQ(allowed_count, 2 * static_cast<int>(allowed_pairs(blocks).size()));
  EXPECT_EQ(allowed_pairs(blocks).size(), 17u);
}

// The factors are those of a symmetric T: exchanging the blocks exchanges
// (k, k') in B and keeps A.
TEST(RotationalFactors, AreSymmetricInTheBlocks) {
  const BlockId pairs[][2] = {
      {{3, 0}, {2, 0}}, {{3, 1}, {3, 0}}, {{5, 1}, {4, 1}}, {{20, 0}, {19, 0}}, {{20, 1}, {20, 0}}};
  for (const auto& p : pairs) {
    const RotationalFactors ab = rotational_factors(p[0], p[1]), ba = rotational_factors(p[1], p[0]);
    for (int k = 0; k <= std::min(p[0].J, p[1].J); ++k) EXPECT_NEAR(ab.A[k], ba.A[k], 1e-16);
    for (int k = 1; k <= p[0].J; ++k) {
      if (p[0].has(k) && p[1].has(k - 1)) {
        EXPECT_NEAR(ab.down[k], ba.up[k - 1], 1e-16);
      }
    }
  }
}

}  // namespace
}  // namespace wexla::linelist
