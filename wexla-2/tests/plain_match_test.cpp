// The production sweep gives the same bits as a plain transcription of the
// algorithm, on a Lanczos matrix of the kind wexla-2 meets.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "wexla-2/imtql2.h"
#include "wexla-2/tests/lanczos_like.h"
#include "wexla-2/tests/plain_imtql2.h"

namespace wexla {
namespace {

TEST(PlainMatch, SameBitsAsThePlainTranscription) {
  const int n = 600, nm = 640;
  const auto t = testing::lanczos_on_diagonal(testing::vibrational_levels(), n, 17);
  std::vector<double> d1(nm, 0.0), e1(nm, 0.0), z1(3 * nm, 0.0);
  for (int i = 0; i < n; ++i) {
    d1[i] = t.d[i];
    e1[i] = t.e[i];
    z1[2 * nm + i] = t.w[i];
  }
  z1[0] = 1.0;
  z1[nm + n - 1] = 1.0;
  auto d2 = d1, e2 = e1, z2 = z1;
  imtql2(1, nm, n, d1, e1, ColMajorView<double>(std::span<double>(z1), nm));
  plain::imtql2(1, nm, n, d2.data(), e2.data(), z2.data());
  EXPECT_EQ(std::memcmp(d1.data(), d2.data(), nm * sizeof(double)), 0);
  EXPECT_EQ(std::memcmp(e1.data(), e2.data(), nm * sizeof(double)), 0);
  EXPECT_EQ(std::memcmp(z1.data(), z2.data(), 3 * nm * sizeof(double)), 0);
}

}  // namespace
}  // namespace wexla
