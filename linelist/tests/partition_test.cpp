// The partition function of a run's levels and its verdict: the sum by hand,
// the shares of the highest J and of the levels near the limit against their
// threshold, the J a run lacks, and the warning's words.
#include "linelist/partition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace wexla::linelist {
namespace {

constexpr double kC2 = 1.438776877;  // cm K

// Water-like: 0_00 (para, 1), 1_01 (ortho, 3 x 3), 1_11 (para, 3), a J = 2 level and a
// level near the limit.
const std::vector<PartitionLevel> kLevels = {
    {0.0, 0, 1.0}, {23.79, 1, 9.0}, {37.14, 1, 3.0}, {70.09, 2, 5.0}, {1990.0, 0, 1.0},
};

double hand(double T, double (*keep)(const PartitionLevel&)) {
  double q = 0.0;
  for (const PartitionLevel& l : kLevels) q += keep(l) * l.degeneracy * std::exp(-kC2 * l.energy / T);
  return q;
}

TEST(PartitionSum, SumsAndSharesByHand) {
  struct Case {
    const char* name;
    double T;
    bool converged;
  };
  const Case cases[] = {{"cold: J = 2 and the limit give little", 5.0, true},
                        {"room: J = 2 gives much", 296.0, false},
                        {"hot: the limit too", 2000.0, false}};
  const std::vector<int> js = {0, 1, 2};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PartitionSum s = partition_sum(kLevels, js, 2000.0, c.T);
    const double q = hand(c.T, [](const PartitionLevel&) { return 1.0; });
    EXPECT_NEAR(s.q, q, 1e-14 * q);
    EXPECT_NEAR(s.top_j_share, hand(c.T, [](const PartitionLevel& l) { return l.j == 2 ? 1.0 : 0.0; }) / q, 1e-15);
    // The window: T / c2 below the limit.
    const double window = c.T / kC2;
    EXPECT_DOUBLE_EQ(s.window, window);
    const double edge = 1990.0 > 2000.0 - window ? std::exp(-kC2 * 1990.0 / c.T) / q : 0.0;
    EXPECT_NEAR(s.limit_share, edge, 1e-15);
    EXPECT_TRUE(s.missing.empty());
    EXPECT_EQ(s.converged(), c.converged);
    EXPECT_EQ(s.warning().empty(), c.converged);
  }
}

TEST(PartitionSum, WarningNamesWhatIsMissingAndWhatToRaise) {
  const std::vector<int> gap = {1, 2, 5};
  const PartitionSum s = partition_sum(kLevels, gap, 2000.0, 2000.0);
  EXPECT_EQ(s.missing, (std::vector<int>{0, 3, 4}));
  EXPECT_FALSE(s.converged());
  EXPECT_EQ(s.top_j_share, 0.0);  // no level of J = 5
  const std::string w = s.warning();
  EXPECT_NE(w.find("Q(2000 K) = "), std::string::npos) << w;
  EXPECT_NE(w.find("lacks the levels of J = 0, 3, 4 (list every J from 0 up in --J)"), std::string::npos) << w;
  EXPECT_EQ(w.find("highest J"), std::string::npos) << w;
  EXPECT_NE(w.find("of the limit give"), std::string::npos) << w;
  EXPECT_NE(w.find("(raise --limit)"), std::string::npos) << w;

  const std::vector<int> js = {0, 1, 2};
  const std::string room = partition_sum(kLevels, js, 2000.0, 296.0).warning();
  EXPECT_NE(room.find("the levels of J = 2, the highest J of the run, give"), std::string::npos) << room;
  EXPECT_NE(room.find("(raise the top of --J)"), std::string::npos) << room;
  EXPECT_EQ(room.find("--limit"), std::string::npos) << room;
}

}  // namespace
}  // namespace wexla::linelist
