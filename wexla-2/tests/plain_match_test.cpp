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
