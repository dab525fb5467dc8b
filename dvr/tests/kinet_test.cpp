#include "dvr/kinet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "common/col_major.h"
#include "dvr/tql.h"

namespace wexla {
namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kAmu = 1822.887427;

TEST(Kinet, SinglePointIsTheMidpointWithTheLowestBoxLevel) {
  std::vector<double> t(1), x(1);
  kinet(1, -1.0, 1.0, 1, t, x, kAmu);
  EXPECT_EQ(x[0], 0.0);
  const double box1 = kPi * kPi / (2.0 * kAmu * 4.0);
  EXPECT_NEAR(t[0], box1, 1e-15 * box1);
}

// Rounding leaves the low levels an error of order eps times the highest level,
// hence a relative tolerance per case. n = 2 (N = 3) is a case where 2N^2 + 1
// is not a multiple of 3.
TEST(Kinet, EigenvaluesAreTheBoxLevels) {
  struct Case {
    int n;
    double a, b, mass, relative;
  };
  const Case cases[] = {{30, -1.0, 1.0, kAmu, 5e-14}, {2, -1.0, 1.0, kAmu, 2e-15}, {11, 0.5, 3.0, 1.0, 6e-14}};
  for (const Case& c : cases) {
    const double len = c.b - c.a;
    std::vector<double> t(c.n * c.n), x(c.n), d(c.n), e(c.n);
    kinet(c.n, c.a, c.b, c.n, t, x, c.mass);
    tql(c.n, c.n, t, d, e);
    for (int k = 1; k <= c.n; ++k) {
      const double box = (k * kPi / len) * (k * kPi / len) / (2.0 * c.mass);
      EXPECT_NEAR(d[k - 1], box, c.relative * box) << "n " << c.n << " level " << k;
    }
  }
}

// Leading dimension larger than n: the block is exactly symmetric with signs
// alternating along each row, and nothing outside it is touched.
TEST(Kinet, BlockIsSymmetricWithAlternatingSignsAndNothingElseWritten) {
  const int n = 7, nd = 10;
  const double sentinel = std::numeric_limits<double>::quiet_NaN();
  std::vector<double> t(nd * nd, sentinel), x(nd, sentinel);
  kinet(n, 0.5, 3.0, nd, t, x, 2.0);
  const ColMajorView tm(std::span<double>(t), nd);
  for (int i = 1; i <= nd; ++i) {
    for (int j = 1; j <= nd; ++j) {
      if (i > n || j > n) {
        EXPECT_TRUE(std::isnan(tm(i, j))) << i << "," << j;
        continue;
      }
      EXPECT_EQ(tm(i, j), tm(j, i)) << i << "," << j;
      const bool positive = (i - j) % 2 == 0;
      EXPECT_EQ(tm(i, j) > 0.0, positive) << i << "," << j;
    }
  }
  for (int i = n; i < nd; ++i) EXPECT_TRUE(std::isnan(x[i]));
}

TEST(Kinet, PointsAreTheRunningSumOfTheSpacing) {
  const int n = 200;
  std::vector<double> t(n * n), x(n);
  kinet(n, -1.0, 1.0, n, t, x, kAmu);
  const double h = 2.0 / 201;
  EXPECT_EQ(x[0], -1.0 + h);
  for (int i = 1; i < n; ++i) ASSERT_EQ(x[i], x[i - 1] + h) << i;
  EXPECT_NEAR(x[n - 1], 1.0 - h, 1e-13);
}

}  // namespace
}  // namespace wexla
