// Eigenvalues that cannot converge in 30 iterations: the routines end, keep
// ierr = 0 and every value, and say which positions gave up when asked.
//
// No ordinary finite matrix was found that needs 30 iterations, so the cases
// carry a NaN coupling, an infinite coupling, or finite entries near the top of
// the range whose shift overflows to infinity and then to NaN.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "wexla-2/imtql1.h"
#include "wexla-2/imtql2.h"
#include "wexla-2/ql_sweep.h"
#include "wexla-2/rst1nx.h"

namespace wexla {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct Case {
  std::string name;
  std::vector<double> d, e;
};

std::vector<Case> cases() {
  return {
      {"NaN coupling", {1, 2, 3, 4, 5, 6}, {0, 1, 1, kNaN, 1, 1}},
      {"infinite coupling", {1, 2, 3, 4}, {0, 1, kInf, 1}},
      {"finite entries whose shift overflows", {8e307, -8e307}, {0, 1e308}},
  };
}

class CountingProgress final : public QlProgress {
public:
  void settled(int s, int n) override {
    EXPECT_EQ(s, last + 1);
    last = s;
    total = n;
  }
  void end() override { ++ends; }
  int last = 0, total = 0, ends = 0;
};

bool same_bits(const std::vector<double>& a, const std::vector<double>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

TEST(NonConvergence, RoutinesEndAndFlagWithoutChangingANumber) {
  for (const auto& c : cases()) {
    const int n = static_cast<int>(c.d.size());
    for (const int matz : {0, 1}) {
      const std::string who = c.name + (matz == 0 ? ", imtql1" : ", imtql2");
      auto d_plain = c.d, e_plain = c.e;
      std::vector<double> z_plain(3 * n, 0.5);
      const int ierr_plain =
          rst1nx(n, n, d_plain, e_plain, matz, 1, ColMajorView<double>(std::span<double>(z_plain), n));

      auto d = c.d, e = c.e;
      std::vector<double> z(3 * n, 0.5);
      std::array<bool, 8> flags{};
      CountingProgress progress;
      const int ierr = rst1nx(n, n, d, e, matz, 1, ColMajorView<double>(std::span<double>(z), n),
                              QlWatch{std::span<bool>(flags.data(), n), &progress});
      EXPECT_EQ(ierr, 0) << who;
      EXPECT_EQ(ierr_plain, 0) << who;
      EXPECT_TRUE(same_bits(d, d_plain) && same_bits(e, e_plain) && same_bits(z, z_plain))
          << who << ": watching changed a number";
      int flagged = 0;
      for (int i = 0; i < n; ++i) flagged += flags[i];
      EXPECT_GE(flagged, 1) << who;
      EXPECT_EQ(progress.last, n) << who;
      EXPECT_EQ(progress.total, n) << who;
      EXPECT_EQ(progress.ends, 1) << who;
    }
  }
}

// A converged 3 x 3 block above a 2 x 2 block with a NaN coupling. Position 4
// gives up after 30 iterations; position 5 is then alone at the bottom and
// counts as settled, though NaN. imtql1 inserts that NaN at the front (no value
// compares below NaN), shifting the given-up value to position 5; imtql2's final
// selection never moves a NaN, so its flag stays at position 4.
TEST(NonConvergence, FlagFollowsItsValueThroughTheOrdering) {
  const std::vector<double> d0 = {3, 1, 2, 10, 20}, e0 = {0, 0.5, 0.5, 0, kNaN};
  {
    auto d = d0, e = e0;
    std::array<bool, 5> flags{};
    imtql1(5, d, e, QlWatch{flags});
    EXPECT_TRUE(std::isnan(d[0]) && std::isnan(d[4]));
    EXPECT_TRUE(d[1] < d[2] && d[2] < d[3]);
    EXPECT_EQ(flags, (std::array<bool, 5>{false, false, false, false, true}));
  }
  {
    auto d = d0, e = e0;
    std::vector<double> z(15, 0.0);
    std::array<bool, 5> flags{};
    imtql2(1, 5, 5, d, e, ColMajorView<double>(std::span<double>(z), 5), QlWatch{flags});
    EXPECT_TRUE(std::isnan(d[3]) && std::isnan(d[4]));
    EXPECT_TRUE(d[0] < d[1] && d[1] < d[2]);
    EXPECT_EQ(flags, (std::array<bool, 5>{false, false, false, true, false}));
  }
}

// A block that holds a NaN cannot settle: its first value is given up after the
// one chase that spreads the NaN over the block, not after 30 chases of it.
TEST(NonConvergence, NaNBlockIsGivenUpAfterOneChase) {
  const struct {
    const char* name;
    std::vector<double> d, e;  // e already moved down: e(i) couples i and i+1
  } blocks[] = {
      {"NaN coupling", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {1, 1, 1, 1, kNaN, 1, 1, 1, 1, 0}},
      {"NaN diagonal", {1, 2, 3, 4, 5, 6, 7, 8, 9, kNaN}, {1, 1, 1, 1, 1, 1, 1, 1, 1, 0}},
  };
  for (const auto& b : blocks) {
    auto d = b.d, e = b.e;
    const int n = static_cast<int>(d.size());
    int rotations = 0;
    EXPECT_FALSE(detail::ql_settle(1, n, d, e, [&rotations](int, double, double) { ++rotations; })) << b.name;
    EXPECT_TRUE(std::isnan(d[0])) << b.name;
    EXPECT_LE(rotations, 2 * (n - 1)) << b.name;
  }
}

}  // namespace
}  // namespace wexla
