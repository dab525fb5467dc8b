// The copy rule on small sets of values: which are converged, which merge, who
// represents a level.
#include "levels/copy_rule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace wexla::levels {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct Case {
  std::string name;
  std::vector<Value> values;
  std::vector<Level> levels;  // energy, bound, representative, copies
  std::vector<int> level_of;
  Rules rules = {1e-3, 1e-4};
};

// bound_max 1e-3, merge_tol 1e-4 unless a case says otherwise: a value 100
// with bound 1e-6 has room for a copy within 1e-4 + 1e-6 + the copy's bound.

std::vector<Case> cases() {
  return {
      {"copies of one level merge; the best bound represents them",
       {{100.0, 1e-6}, {100.0 + 5e-5, 1e-9}, {100.0 - 3e-5, 1e-7}},
       {{100.0 + 5e-5, 1e-9, 1, 3}},
       {0, 0, 0}},
      {"equal bounds: the first in input order represents",
       {{200.0, 1e-6}, {200.00005, 1e-6}},
       {{200.0, 1e-6, 0, 2}},
       {0, 0}},
      {"levels farther apart than the tolerance stay apart, listed ascending",
       {{300.0, 1e-6}, {100.0, 1e-6}, {100.01, 1e-6}},
       {{100.0, 1e-6, 1, 1}, {100.01, 1e-6, 2, 1}, {300.0, 1e-6, 0, 1}},
       {2, 0, 1}},
      {"the tolerance holds both bounds: at the edge a copy, beyond it a level (exact binary values)",
       {{8.0, 0.125}, {8.0 + 0.25 + 0.125 + 0.5, 0.5}, {4.0, 0.125}, {4.0 - 0.875 - 0.0009765625, 0.5}},
       {{4.0 - 0.875 - 0.0009765625, 0.5, 3, 1}, {4.0, 0.125, 2, 1}, {8.0, 0.125, 0, 2}},
       {2, 2, 1, 0},
       {1.0, 0.25}},
      {"a value between two levels joins the nearer",
       {{100.0, 1e-9}, {100.00015, 1e-9}, {100.00009, 1e-8}},
       {{100.0, 1e-9, 0, 1}, {100.00015, 1e-9, 1, 2}},
       {0, 1, 1}},
      {"only representatives count: a copy of a copy beyond the tolerance is a level",
       {{100.0, 1e-9}, {100.00009, 1e-8}, {100.00018, 1e-7}},
       {{100.0, 1e-9, 0, 2}, {100.00018, 1e-7, 2, 1}},
       {0, 0, 1}},
      {"not converged, NaN values and NaN bounds are no levels; a bound at bound_max is",
       {{100.0, 2e-3}, {kNaN, 0.0}, {150.0, kNaN}, {120.0, 1e-3}},
       {{120.0, 1e-3, 3, 1}},
       {-1, -1, -1, 0}},
      {"nothing converged", {{1.0, 1.0}}, {}, {-1}},
      {"no values", {}, {}, {}},
  };
}

TEST(CopyRule, ConvergedValuesMergeIntoLevels) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    const Merged m = merge_copies(c.values, c.rules);
    ASSERT_EQ(m.levels.size(), c.levels.size());
    for (std::size_t l = 0; l < c.levels.size(); ++l) {
      EXPECT_EQ(m.levels[l].energy, c.levels[l].energy) << l;
      EXPECT_EQ(m.levels[l].bound, c.levels[l].bound) << l;
      EXPECT_EQ(m.levels[l].representative, c.levels[l].representative) << l;
      EXPECT_EQ(m.levels[l].copies, c.levels[l].copies) << l;
    }
    EXPECT_EQ(m.level_of, c.level_of);
    for (std::size_t i = 0; i < c.values.size(); ++i) {
      EXPECT_EQ(converged(c.values[i], c.rules), c.level_of[i] >= 0) << i;
    }
  }
}

// Equally far from two representatives, a value joins the higher one; the
// decision is the same whatever order the input lists the others in.
TEST(CopyRule, AValueHalfWayJoinsTheHigherLevel) {
  const std::vector<Value> values = {{10.0, 0.0}, {10.5, 0.0}, {10.25, 0.125}};
  const Rules wide{1.0, 0.25};
  const Merged m = merge_copies(values, wide);
  ASSERT_EQ(m.levels.size(), 2u);
  EXPECT_EQ(m.level_of, (std::vector<int>{0, 1, 1}));
  const std::vector<Value> swapped = {{10.5, 0.0}, {10.0, 0.0}, {10.25, 0.125}};
  EXPECT_EQ(merge_copies(swapped, wide).level_of, (std::vector<int>{1, 0, 1}));
}

}  // namespace
}  // namespace wexla::levels
