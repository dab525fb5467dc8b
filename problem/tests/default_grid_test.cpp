// The default grid that follows --limit, and the notes on a grid that was not
// checked: the band edges, monotony.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "problem/default_grid.h"

namespace wexla::problem {
namespace {

// Probes default_grid on both sides of the band edges: a band includes its top, so 16000 still
// gets 26 x 30 points while 16000.5 gets 27 x 34. Limits past the last top, even 1e9, keep the
// last band's 29 x 34.
TEST(GridRule, EachLimitTakesTheGridOfItsBand) {
  struct Case {
    double limit;
    int nr, nx;
  };
  const std::vector<Case> cases = {
      {0.0, 26, 30},     {12000.0, 26, 30}, {16000.0, 26, 30}, {16000.5, 27, 34}, {19000.0, 27, 34},
      {19000.1, 29, 34}, {20000.0, 29, 34}, {20000.1, 29, 34}, {1e9, 29, 34},
  };
  // Default-constructed parameters are the reference for the fields that must not depend on the
  // limit.
  const rovib::BasisParameters fixed;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.limit);
    const rovib::BasisParameters g = default_grid(c.limit);
    EXPECT_EQ(g.nr, c.nr);
    EXPECT_EQ(g.nx, c.nx);
    // Only the points change between bands.
    EXPECT_EQ(g.nr_primitive, fixed.nr_primitive);
    EXPECT_EQ(g.r_min, fixed.r_min);
    EXPECT_EQ(g.r_max, fixed.r_max);
    EXPECT_EQ(g.ceiling, fixed.ceiling);
  }
  // Up to 12000 cm-1 the default is the basis default, so those runs keep their bytes.
  EXPECT_EQ(default_grid(12000.0).nr, fixed.nr);
  EXPECT_EQ(default_grid(12000.0).nx, fixed.nx);
  EXPECT_EQ(checked_limit_cm1(), 20000.0);
}

TEST(GridRule, AHigherLimitNeverTakesFewerPoints) {
  rovib::BasisParameters previous = default_grid(0.0);
  // Steps of 250 land exactly on 16000, 19000 and 20000, so each band top and the first limit past
  // it are compared; the first pass compares the grid at 0 with itself.
  for (double limit = 0; limit <= 30000; limit += 250) {
    const rovib::BasisParameters g = default_grid(limit);
    EXPECT_GE(g.nr, previous.nr) << limit;
    EXPECT_GE(g.nx, previous.nx) << limit;
    previous = g;
  }
  const auto bands = grid_bands();
  // Strictly ascending tops: a repeated top would leave a band that no limit falls in.
  for (std::size_t i = 1; i < bands.size(); ++i) EXPECT_GT(bands[i].limit_top_cm1, bands[i - 1].limit_top_cm1);
}

TEST(GridRule, NotesSayWhatTheGridWasNotCheckedFor) {
  // Starts from the default grid of the limit and applies one change, so a case differs from the
  // default only in the fields it names.
  const auto with = [](double limit, auto change) {
    rovib::BasisParameters g = default_grid(limit);
    change(g);
    return g;
  };
  struct Case {
    const char* what;
    rovib::BasisParameters grid;
    double limit;
    std::vector<std::string> expected;  // one part of each note, in order; empty: no note
  };
  const auto same = [](rovib::BasisParameters&) {};
  // Smaller means a lower count or ceiling, but for r_min a higher value: 0.8 widens the range and
  // gives no note, 1.2 narrows it and does. The limit matters too: 26 radial points are the
  // default at 12000 but one short at 18000. The last case expects two notes, the one on the
  // grid's size before the one on the limit.
  const std::vector<Case> cases = {
      {"default", with(12000, same), 12000, {}},
      {"band top", with(20000, same), 20000, {}},
      {"larger everywhere",
       with(19000, [](auto& g) { g.nr = 40, g.nx = 50, g.r_max = 4.5, g.ceiling = 2; }),
       19000,
       {}},
      {"wider range", with(8000, [](auto& g) { g.r_min = 0.8; }), 8000, {}},
      {"fewer radial points", with(18000, [](auto& g) { g.nr = 26; }), 18000, {"(--nr 26 below 27)"}},
      {"every direction",
       with(8000,
            [](auto& g) { g.nr = 20, g.nr_primitive = 90, g.r_min = 1.2, g.r_max = 3.5, g.nx = 24, g.ceiling = 0.5; }),
       8000,
       {"smaller than the default for --limit 8000 (--nr 20 below 26, --nr-primitive 90 below 120, --r-min 1.2 above "
        "1, --r-max 3.5 below 3.8, --nx 24 below 30, --ceiling 0.5 below 1)"}},
      {"past the bands", with(25000, same), 25000, {"--limit 25000 is above 20000 cm-1"}},
      {"both", with(25000, [](auto& g) { g.nx = 30; }), 25000, {"(--nx 30 below 34)", "--limit 25000 is above"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::string> notes = grid_notes(c.grid, c.limit);
    // Must stop the test on a mismatch, since the loop indexes the expected parts by the number of
    // notes.
    ASSERT_EQ(notes.size(), c.expected.size());
    for (std::size_t i = 0; i < notes.size(); ++i) {
      EXPECT_NE(notes[i].find(c.expected[i]), std::string::npos) << notes[i];
      EXPECT_NE(notes[i].find("--check-convergence"), std::string::npos) << notes[i];  // what to do
      EXPECT_EQ(notes[i].find('\n'), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace wexla::problem
