#include "rovib/angular_blocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "rovib/tests/basis_support.h"

namespace wexla::rovib {
namespace {

using test::same_bits;

// Every point, kinetic matrix and coupling of b equals a's to the bit.
::testing::AssertionResult same_blocks(const AngularBlocks& a, const AngularBlocks& b) {
  if (a.J() != b.J() || a.kmin() != b.kmin() || a.n() != b.n()) return ::testing::AssertionFailure() << "shapes differ";
  for (int k = a.kmin(); k <= a.J(); ++k) {
    if (!same_bits(a.x(k), b.x(k))) return ::testing::AssertionFailure() << "x of block " << k;
    if (!same_bits(a.t(k), b.t(k))) return ::testing::AssertionFailure() << "t of block " << k;
    if (k < a.J() && !same_bits(a.up(k), b.up(k))) return ::testing::AssertionFailure() << "up of block " << k;
    if (k > a.kmin() && !same_bits(a.down(k), b.down(k))) return ::testing::AssertionFailure() << "down of block " << k;
  }
  return ::testing::AssertionSuccess();
}

// For every J angheg holds, both parities and point counts from one to its
// largest, the blocks for J alone and those from order bases shared up to
// J = 7 are angheg's, element by element and bit for bit.
TEST(AngularBlocks, EqualAnghegsBitForBitForEveryJUpToSeven) {
  std::map<int, ProjectionBases> shared;  // by n, orders 0 .. 7
  for (int J = 0; J <= kMaxJ; ++J)
    for (int p : {0, 1}) {
      if (J == 0 && p == 1) continue;  // no block
      for (int n : {1, 2, 9, 30, max_angular_points(J)}) {
        SCOPED_TRACE("J " + std::to_string(J) + " p " + std::to_string(p) + " n " + std::to_string(n));
        const auto bases = shared.try_emplace(n, n, kMaxJ).first;
        const AngularBlocks reference = angheg_blocks(J, p, n);
        EXPECT_TRUE(same_blocks(reference, angular_blocks(J, p, n)));
        EXPECT_TRUE(same_blocks(reference, angular_blocks(bases->second, J, p)));
      }
    }
}

// Past angheg: the blocks of any J from order bases shared up to J = 60 are
// those built for that J alone.
TEST(AngularBlocks, SharedOrderBasesGiveEveryJItsOwnBlocks) {
  const ProjectionBases shared(30, 60);
  for (int J : {8, 20, 49, 50, 60})
    for (int p : {0, 1}) EXPECT_TRUE(same_blocks(angular_blocks(J, p, 30), angular_blocks(shared, J, p))) << J << p;
}

// The blocks' angular operator g2 (J - l)^2 without g2, in the point bases,
//   block k:        t_k + J(J+1) - 2k^2,   k+1 <- k: -up(k),   k <- k+1: -down(k+1),
// conserves the degree l: on the states of one l it is the square of N = J - l,
// with the eigenvalues N(N+1), |J - l| <= N <= J + l, those of parity
// (-1)^(l + N) = (-1)^(J + kmin) in the block. The truncation keeps every
// state of l in blocks kmin .. min(J, l) for l <= kmin + n - 1, so those
// values are among the eigenvalues exactly (to the eigensolver's rounding);
// and down(k + 1) is up(k) transposed to rounding.
TEST(AngularBlocks, HighJBlocksHoldTheRotorLevelsOfEveryCompleteDegree) {
  constexpr int kN = 10;
  for (int J : {9, 20, 50})
    for (int p : {0, 1}) {
      SCOPED_TRACE("J " + std::to_string(J) + " p " + std::to_string(p));
      const AngularBlocks a = angular_blocks(J, p, kN);
      const int kmin = a.kmin(), dim = a.blocks() * kN;
      std::vector<double> m(static_cast<std::size_t>(dim) * dim, 0.0);
      auto at = [&](int k, int i, int kp, int ip) -> double& {
        return m[static_cast<std::size_t>((kp - kmin) * kN + ip) * dim + (k - kmin) * kN + i];
      };
      double asymmetry = 0.0, scale = 0.0;
      for (int k = kmin; k <= J; ++k)
        for (int i = 0; i < kN; ++i)
          for (int ip = 0; ip < kN; ++ip) {
            at(k, i, k, ip) = a.t(k)[i + kN * ip] + (i == ip ? J * (J + 1.0) - 2.0 * k * k : 0.0);
            if (k < J) {
              at(k + 1, i, k, ip) = -a.up(k)[i + kN * ip];
              at(k, ip, k + 1, i) = -a.down(k + 1)[ip + kN * i];
              asymmetry = std::max(asymmetry, std::abs(a.up(k)[i + kN * ip] - a.down(k + 1)[ip + kN * i]));
              scale = std::max(scale, std::abs(a.up(k)[i + kN * ip]));
            }
          }
      EXPECT_LT(asymmetry, 1e-13 * scale);
      const std::vector<double> e = test::eigenvalues(m, dim);

      std::map<int, int> expected;  // N -> how many complete degrees hold it
      for (int l = 0; l <= kmin + kN - 1; ++l)
        for (int N = std::abs(J - l); N <= J + l; ++N)
          if ((l + N + J + kmin) % 2 == 0) ++expected[N];
      for (const auto& [N, count] : expected) {
        const double value = N * (N + 1.0);
        const auto found =
            std::count_if(e.begin(), e.end(), [&](double v) { return std::abs(v - value) < 1e-10 * (1.0 + value); });
        EXPECT_GE(found, count) << "N " << N;
      }
    }
}

}  // namespace
}  // namespace wexla::rovib
