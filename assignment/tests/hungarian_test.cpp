// The assignment of largest total weight: optimal against every injective map
// on small matrices, and the stated tie rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "assignment/hungarian.h"

namespace wexla::assignment {
namespace {

// A matrix written by rows in the test, stored column-major.
struct Matrix {
  int rows = 0, cols = 0;
  std::vector<double> w;  // column-major
};

// The column count comes from the first row, so the other rows must be at least as long; no rows
// give a 0 x 0 matrix. {{1, 2}, {3, 4}} is stored as 1, 3, 2, 4.
Matrix by_rows(const std::vector<std::vector<double>>& r) {
  Matrix m;
  m.rows = static_cast<int>(r.size());
  m.cols = m.rows == 0 ? 0 : static_cast<int>(r[0].size());
  m.w.resize(static_cast<std::size_t>(m.rows) * m.cols);
  for (int i = 0; i < m.rows; ++i)
    for (int j = 0; j < m.cols; ++j) m.w[static_cast<std::size_t>(j) * m.rows + i] = r[i][j];
  return m;
}

// A row whose entry is negative has no column and adds nothing, so a tall matrix sums only its
// assigned rows.
double total(const Matrix& m, const std::vector<int>& col) {
  double t = 0;
  for (int i = 0; i < m.rows; ++i)
    if (col[i] >= 0) t += m.w[static_cast<std::size_t>(col[i]) * m.rows + i];
  return t;
}

// The largest total over every assignment of min(rows, cols) pairs, by
// enumerating the injective maps from the smaller side.
double brute_force_best(const Matrix& m) {
  // Permuting the indices of the larger side and reading only the first `small` of them reaches
  // every injective map, each (large - small)! times: for 2 x 4, 24 permutations cover 12 maps
  // twice. The work grows as large!, hence small matrices only.
  const int small = std::min(m.rows, m.cols), large = std::max(m.rows, m.cols);
  std::vector<int> pick(large);
  // next_permutation stops after the last ordering, so the walk must start from the ascending one
  // to see them all.
  std::iota(pick.begin(), pick.end(), 0);
  double best = -1e300;
  do {
    double t = 0;
    for (int a = 0; a < small; ++a) {
      // The smaller side is walked in order and the larger side is picked: a is the row when rows
      // <= cols, otherwise the column.
      const int i = m.rows <= m.cols ? a : pick[a];
      const int j = m.rows <= m.cols ? pick[a] : a;
      t += m.w[static_cast<std::size_t>(j) * m.rows + i];
    }
    best = std::max(best, t);
  } while (std::next_permutation(pick.begin(), pick.end()));
  return best;
}

void expect_valid(const Matrix& m, const std::vector<int>& col) {
  ASSERT_EQ(static_cast<int>(col.size()), m.rows);
  std::vector<int> used;
  for (const int c : col) {
    if (c < 0) continue;
    EXPECT_LT(c, m.cols);
    used.push_back(c);
  }
  // adjacent_find compares neighbours only, so equal columns must first be brought together.
  std::sort(used.begin(), used.end());
  EXPECT_EQ(std::adjacent_find(used.begin(), used.end()), used.end()) << "a column given twice";
  // Exactly min(rows, cols) rows must hold a column: a row may not stay at -1 while a column is
  // free, even where the weight it would gain is zero.
  EXPECT_EQ(static_cast<int>(used.size()), std::min(m.rows, m.cols));
}

struct Case {
  const char* name;
  std::vector<std::vector<double>> rows;
  // One entry per row, -1 for a row left without a column.
  std::vector<int> expected;  // the columns of the rows
};

TEST(MaxWeightAssignment, TakesTheBestTotalAndBreaksTiesAsStated) {
  // clang-format off
  const std::vector<Case> cases = {
      {"greedy fails: the first row gives up its best column",
       {{0.9, 0.8}, {0.8, 0.1}}, {1, 0}},
      {"two rows claim one column: it goes where the total gains",
       {{0.5, 0.1, 0.0}, {0.6, 0.0, 0.3}}, {0, 2}},
      {"equal rows take the columns in ascending order",
       {{1, 1}, {1, 1}}, {0, 1}},
      {"all zero: the identity",
       {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, {0, 1, 2}},
      {"a row's equal best columns: the lower one",
       {{0.5, 0.5, 0.5}}, {0}},
      {"equal rows, one best column: the earlier row keeps it",
       {{0, 1}, {0, 1}}, {1, 0}},
      {"equal totals: the earlier row keeps its column",
       {{2, 1}, {1, 0}}, {0, 1}},
      {"equal totals, the earlier row's choice not the lowest index",
       {{1, 2}, {2, 3}}, {1, 0}},
      {"wide: the best columns of three",
       {{0.1, 0.7, 0.2, 0.0}, {0.6, 0.3, 0.0, 0.1}}, {1, 0}},
      {"tall: the rows that gain most get the columns",
       {{0.2, 0.1}, {0.9, 0.0}, {0.3, 0.8}, {0.4, 0.4}}, {-1, 0, 1, -1}},
      {"one column",
       {{0.1}, {0.3}, {0.2}}, {-1, 0, -1}},
      {"a water-like mixed pair: both share two products, and a third level",
       {{0.59, 0.29, 0.01}, {0.28, 0.64, 0.02}, {0.05, 0.05, 0.85}}, {0, 1, 2}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Matrix m = by_rows(c.rows);
    const std::vector<int> col = max_weight_assignment(m.w, m.rows, m.cols);
    expect_valid(m, col);
    // The total alone cannot test the tie rule: in {{2, 1}, {1, 0}} both maps give 2 (2 + 0 and 1
    // + 1), and only the exact columns tell them apart.
    EXPECT_EQ(col, c.expected);
    EXPECT_DOUBLE_EQ(total(m, col), brute_force_best(m));
  }
}

// Without rows the result is empty; without columns it still has one entry per row, each -1.
TEST(MaxWeightAssignment, EmptySides) {
  EXPECT_TRUE(max_weight_assignment({}, 0, 5).empty());
  EXPECT_EQ(max_weight_assignment({}, 3, 0), std::vector<int>(3, -1));
}

// Many small matrices with a deterministic spread of values (a fixed
// recurrence), some with repeated values: the total is always the optimum.
TEST(MaxWeightAssignment, OptimalOnSmallMatrices) {
  unsigned state = 12345;
  const auto next = [&state] {
    state = state * 1103515245u + 12345u;
    // Drops the low 16 bits, which repeat with short periods in such a recurrence, and gives steps
    // of 0.001 from 0 to 0.999. The odd trials cut this to 0, 0.25, 0.5 or 0.75.
    return static_cast<double>((state >> 16) % 1000) / 1000.0;
  };
  for (int rows = 1; rows <= 6; ++rows) {
    for (int cols = 1; cols <= 6; ++cols) {
      for (int trial = 0; trial < 8; ++trial) {
        Matrix m;
        m.rows = rows;
        m.cols = cols;
        m.w.resize(static_cast<std::size_t>(rows) * cols);
        // Odd trials draw from four values only: many ties.
        for (double& x : m.w) x = trial % 2 == 1 ? static_cast<int>(next() * 4) / 4.0 : next();
        SCOPED_TRACE(std::to_string(rows) + " x " + std::to_string(cols) + " trial " + std::to_string(trial));
        const std::vector<int> col = max_weight_assignment(m.w, rows, cols);
        expect_valid(m, col);
        // For a tall matrix total() adds in row order and the enumeration in column order, so the
        // sums may differ by rounding. The columns are not compared with the enumeration, as tied
        // maps can share the optimum.
        EXPECT_NEAR(total(m, col), brute_force_best(m), 1e-12);
        EXPECT_EQ(col, max_weight_assignment(m.w, rows, cols));
      }
    }
  }
}

}  // namespace
}  // namespace wexla::assignment
