// The production sweep gives the same bits as the plain reference loops of the
// algorithm: on a Lanczos matrix of the kind wexla-2 meets, and on a subnormal
// matrix whose rotations underflow to r = 0 and take the recovery step.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "tests/support/jacobi.h"
#include "wexla-2/imtql2.h"
#include "wexla-2/tests/lanczos_like.h"
#include "wexla-2/tests/plain_imtql2.h"

namespace wexla {
namespace {

constexpr double kTiny = std::numeric_limits<double>::denorm_min();

struct Case {
  std::string name;
  std::vector<double> d, e, w;
};

std::vector<Case> cases() {
  const auto t = testing::lanczos_on_diagonal(testing::vibrational_levels(), 600, 17);
  // Found by a search over small subnormal matrices for one that reaches r = 0.
  return {{"Lanczos, 600 steps", t.d, t.e, t.w},
          {"subnormal, underflow recovery", {0, -25 * kTiny, -27 * kTiny}, {-0.0, -31 * kTiny, 48 * kTiny}, {1, 2, 3}}};
}

TEST(PlainMatch, SameBitsAsThePlainTranscription) {
  for (const auto& c : cases()) {
    const int n = static_cast<int>(c.d.size()), nm = n + 5;
    std::vector<double> d1(nm, 0.0), e1(nm, 0.0), z1(3 * nm, 0.0);
    for (int i = 0; i < n; ++i) {
      d1[i] = c.d[i];
      e1[i] = c.e[i];
      z1[2 * nm + i] = c.w[i];
    }
    z1[0] = 1.0;
    z1[nm + n - 1] = 1.0;
    auto d2 = d1, e2 = e1, z2 = z1;
    imtql2(1, nm, n, d1, e1, ColMajorView<double>(std::span<double>(z1), nm));
    plain::imtql2(1, nm, n, d2.data(), e2.data(), z2.data());
    EXPECT_EQ(std::memcmp(d1.data(), d2.data(), nm * sizeof(double)), 0) << c.name;
    EXPECT_EQ(std::memcmp(e1.data(), e2.data(), nm * sizeof(double)), 0) << c.name;
    EXPECT_EQ(std::memcmp(z1.data(), z2.data(), 3 * nm * sizeof(double)), 0) << c.name;
  }
}

// A NaN in the matrix, given or reached by overflow, is given up after one chase
// of its block instead of 30; the plain loops run all 30. The results agree:
// NaN in the same places, the same bits everywhere else.
TEST(PlainMatch, NaNBlocksGiveThePlainLoopsResults) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  const auto t = testing::lanczos_on_diagonal(testing::vibrational_levels(), 200, 5);
  struct NaNCase {
    std::string name;
    std::vector<double> d, e;
  };
  std::vector<NaNCase> nan_cases = {
      {"NaN coupling mid-way", {1, 2, 3, 4, 5, 6, 7, 8}, {0, 1, 1, kNaN, 1, 1, 1, 1}},
      {"NaN first diagonal", {kNaN, 2, 3, 4, 5}, {0, 1, 1, 1, 1}},
      {"NaN after a split", {1, 2, 3, 4, 5, 6}, {0, 0.5, 0.0, 0.5, 0.0, kNaN}},
      {"shift overflows", {8e307, -8e307, 8e307, 1}, {0, 1e308, 1e308, 1}},
      {"Lanczos, NaN at step 120", t.d, t.e},
  };
  nan_cases.back().e[119] = kNaN;
  const auto same = [](const std::vector<double>& a, const std::vector<double>& b, std::size_t i) {
    return (std::isnan(a[i]) && std::isnan(b[i])) || std::memcmp(&a[i], &b[i], sizeof(double)) == 0;
  };
  for (const auto& c : nan_cases) {
    const int n = static_cast<int>(c.d.size()), nm = n;
    std::vector<double> d1 = c.d, e1 = c.e, z1(3 * nm, 0.0);
    for (int i = 0; i < n; ++i) z1[2 * nm + i] = 1.0 + i;
    z1[0] = 1.0;
    z1[nm + n - 1] = 1.0;
    auto d2 = d1, e2 = e1, z2 = z1;
    imtql2(1, nm, n, d1, e1, ColMajorView<double>(std::span<double>(z1), nm));
    plain::imtql2(1, nm, n, d2.data(), e2.data(), z2.data());
    for (int i = 0; i < n; ++i)
      EXPECT_TRUE(same(d1, d2, i)) << c.name << ": d(" << i + 1 << ") " << d1[i] << " " << d2[i];
    for (int i = 0; i < 3 * nm; ++i) EXPECT_TRUE(same(z1, z2, i)) << c.name << ": z[" << i << "]";
  }
}

// Subnormal arithmetic has an absolute precision of one denorm_min: the
// eigenvalues agree with those of the matrix scaled up to integers to within a
// few of those units.
TEST(PlainMatch, UnderflowRecoveryStillFindsTheEigenvalues) {
  std::vector<double> d = {0, -25 * kTiny, -27 * kTiny}, e = {-0.0, -31 * kTiny, 48 * kTiny}, z(9, 0.0);
  imtql2(1, 3, 3, d, e, ColMajorView<double>(std::span<double>(z), 3));
  const auto ref = testing::jacobi_eigen(testing::dense_tridiagonal({0, -25, -27}, {0, -31, 48}), 3);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(d[i] / kTiny, ref.values[i], 4.0) << i;
}

}  // namespace
}  // namespace wexla
