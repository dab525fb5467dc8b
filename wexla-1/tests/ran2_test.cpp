#include "wexla-1/ran2.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace wexla {
namespace {

TEST(Ran2, FirstValuesAndStatesFromTheProgramSeed) {
  Ran2State s;
  std::int32_t idum = -156356;
  EXPECT_EQ(ran2(idum, s), 0.6345635724478658);
  EXPECT_EQ(idum, 928723467);
  EXPECT_EQ(s.idum2, 2067471554);
  EXPECT_EQ(s.iy, 1362714733);
  for (double expected : {0.18280459046269282, 0.48386427102109353, 0.708108226897048, 0.4859454684900237}) {
    EXPECT_EQ(ran2(idum, s), expected);
  }
}

TEST(Ran2, StateAfterTheDrawsOfTheStartVector) {
  Ran2State s;
  std::int32_t idum = -156356;
  for (int n = 0; n < 4900; ++n) {
    const double u = ran2(idum, s);
    ASSERT_GT(u, 0.0);
    ASSERT_LT(u, 1.0);
  }
  EXPECT_EQ(idum, 2051594454);
}

TEST(Ran2, NonPositiveSeedsRestartTheSequence) {
  // 0 and the most negative value have no positive negation: both act as -1.
  for (std::int32_t seed : {0, -1, std::numeric_limits<std::int32_t>::min()}) {
    Ran2State s;
    s.idum2 = 5;  // an earlier sequence: discarded by the restart
    s.iv.fill(77);
    s.iy = 99;
    std::int32_t idum = seed;
    EXPECT_EQ(ran2(idum, s), 0.28538092181901786) << seed;
    EXPECT_GT(idum, 0);
  }
  // A restart in the middle of a sequence starts it afresh.
  Ran2State s;
  std::int32_t idum = -156356;
  for (int n = 0; n < 10; ++n) ran2(idum, s);
  idum = -156356;
  EXPECT_EQ(ran2(idum, s), 0.6345635724478658);
}

TEST(Ran2, OwnStatePersistsBetweenCalls) {
  ran2_state() = Ran2State{};
  std::int32_t idum = -156356;
  ran2(idum);
  EXPECT_EQ(ran2_state().iy, 1362714733);
  EXPECT_EQ(ran2(idum), 0.18280459046269282);
}

// With idum2 = 0 (a fixed point of the second generator, reachable only by
// setting the state) the table entry itself becomes iy.
TEST(Ran2, CeilingAndTheNonPositiveDifference) {
  constexpr double ceiling = 0.9999998800000043;
  struct Case {
    std::int32_t entry;
    bool capped;
  };
  for (const Case c : {Case{2147483134, false}, Case{2147483135, true}, Case{2147483562, true},
                       Case{0, true} /* difference 0 gets 2147483562 added */}) {
    Ran2State s;
    s.idum2 = 0;
    s.iv.fill(c.entry);
    s.iy = 0;
    std::int32_t idum = 1;
    const double u = ran2(idum, s);
    if (c.capped) {
      EXPECT_EQ(u, ceiling) << c.entry;
    } else {
      EXPECT_LT(u, ceiling) << c.entry;
      EXPECT_GT(u, ceiling - 1e-9) << c.entry;
    }
    EXPECT_GE(s.iy, 1);
    EXPECT_LE(s.iy, 2147483562);
  }
}

}  // namespace
}  // namespace wexla
