// The states file: its exact lines, their order, the widths of its columns
// (the eleven of the levels' labels where they were before the uncertainty
// was added at the end), and what a reader splitting on blanks gets back.
#include "output/states_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace wexla::output {
namespace {

// Water's lowest rotational levels of the ground state, given out of order,
// with a level of the bend and a molecule without exchange symmetry's label.
// Uncertainties from a residual bound far below the last decimal to a
// convergence estimate of a few hundredths.
const std::vector<StateLevel> kLevels = {
    {42.371736, 3, 1, 1, "B2", 0, 0, 0, 1, 0, 2.5e-9},       // 1_10
    {0.0, 1, 0, 1, "A1", 0, 0, 0, 0, 0, 0.0},                // 0_00
    {1594.746292, 1, 0, 1, "A1", 0, 1, 0, 0, 0, 0.0000125},  // bend
    {23.794357, 3, 1, -1, "B1", 0, 0, 0, 0, 1, 0.000001},    // 1_01
    {37.137065, 1, 1, -1, "A2", 0, 0, 0, 1, 1, 1e-7},        // 1_11
    {12345.678901, 1, 7, -1, "A''", 2, 10, 1, 7, 0, 0.0312},
};

TEST(StatesFile, LinesAreSortedByEnergyInFixedColumns) {
  StringSink out;
  write_states(kLevels, out);
  const std::vector<std::string> expected = {
      // clang-format off
      "           1     0.000000      1       0 + A1    0   0   0   0   0     0.000000",
      "           2    23.794357      9       1 - B1    0   0   0   0   1     0.000001",
      "           3    37.137065      3       1 - A2    0   0   0   1   1     0.000000",
      "           4    42.371736      9       1 + B2    0   0   0   1   0     0.000000",
      "           5  1594.746292      1       0 + A1    0   1   0   0   0     0.000013",
      "           6 12345.678901     15       7 - A''   2  10   1   7   0     0.031200",
      // clang-format on
  };
  EXPECT_EQ(out.lines, expected);
}

// Equal energies: J, then parity (+ first), then Ka, then Kc decide.
TEST(StatesFile, TiesAreOrderedByJParityKaKc) {
  const std::vector<StateLevel> tied = {
      {5.0, 1, 2, -1, "A2", 0, 0, 0, 1, 1}, {5.0, 1, 2, 1, "A1", 0, 0, 0, 2, 1}, {5.0, 1, 2, 1, "A1", 0, 0, 0, 1, 2},
      {5.0, 1, 1, -1, "A2", 0, 0, 0, 1, 1}, {5.0, 1, 2, 1, "A1", 0, 0, 0, 1, 1}, {4.0, 1, 3, -1, "A2", 0, 0, 0, 3, 0},
  };
  StringSink out;
  write_states(tied, out);
  std::vector<std::string> keys;  // J parity Ka Kc of each line
  for (const std::string& l : out.lines) keys.push_back(l.substr(33, 9) + l.substr(58, 8));
  const std::vector<std::string> expected = {"      3 -   3   0", "      1 -   1   1", "      2 +   1   1",
                                             "      2 +   1   2", "      2 +   2   1", "      2 -   1   1"};
  EXPECT_EQ(keys, expected);
}

// A molecule whose nuclear spin weights are not known (given by its masses)
// says so in the degeneracy's column, "?", rather than a number a reader
// would take for a weight (0 would mean a level that does not exist).
TEST(StatesFile, AWeightNotKnownIsWrittenAsAQuestionMark) {
  StateLevel unknown = kLevels[0];
  unknown.spin_weight = 0;
  const std::string line = state_line(4, unknown);
  EXPECT_EQ(line, "           4    42.371736      ?       1 + B2    0   0   0   1   0     0.000000");
  EXPECT_EQ(line.size(), state_line(4, kLevels[0]).size());
}

// The widest values of the ranges the columns promise keep every field in
// its columns; a wider energy shifts the line but keeps a blank between
// fields.
TEST(StatesFile, WidestValuesKeepTheirColumns) {
  const StateLevel widest{99999.999999, 3, 99, -1, "A''", 999, 999, 999, 99, 99, 99999.999999};
  const std::string line = state_line(999999999999, widest);
  EXPECT_EQ(line, "999999999999 99999.999999    597      99 - A'' 999 999 999  99  99 99999.999999");
  EXPECT_EQ(state_line(1000000000, kLevels[1]).size(), line.size());

  StateLevel far = kLevels[0];
  far.above_ground_cm1 = 123456.5;
  std::istringstream words(state_line(7, far));
  std::vector<std::string> fields;
  for (std::string w; words >> w;) fields.push_back(w);
  EXPECT_EQ(fields.size(), 12u);
  EXPECT_EQ(fields[1], "123456.500000");
}

// A line-list reader splits each line on blanks: it gets back every field.
TEST(StatesFile, ReadBackBySplittingOnBlanks) {
  StringSink out;
  write_states(kLevels, out);
  ASSERT_EQ(out.lines.size(), kLevels.size());
  double last = -1;
  for (std::size_t n = 0; n < out.lines.size(); ++n) {
    SCOPED_TRACE(out.lines[n]);
    std::istringstream in(out.lines[n]);
    long long id;
    double e;
    int g, j, v1, v2, v3, ka, kc;
    double uncertainty;
    std::string parity, sym;
    ASSERT_TRUE(in >> id >> e >> g >> j >> parity >> sym >> v1 >> v2 >> v3 >> ka >> kc >> uncertainty);
    std::string rest;
    EXPECT_FALSE(in >> rest);
    EXPECT_EQ(id, static_cast<long long>(n + 1));
    EXPECT_GE(e, last);
    last = e;
    // The level it came from: the one of the same energy, to 6 decimals.
    const StateLevel* from = nullptr;
    for (const StateLevel& s : kLevels)
      if (std::abs(s.above_ground_cm1 - e) < 5e-7) from = &s;
    ASSERT_NE(from, nullptr);
    EXPECT_EQ(g, from->spin_weight * (2 * from->j + 1));
    EXPECT_EQ(j, from->j);
    EXPECT_EQ(parity, from->parity > 0 ? "+" : "-");
    EXPECT_EQ(sym, from->symmetry);
    EXPECT_EQ(std::vector<int>({v1, v2, v3, ka, kc}),
              std::vector<int>({from->v1, from->v2, from->v3, from->ka, from->kc}));
    EXPECT_NEAR(uncertainty, from->uncertainty_cm1, 5e-7);
  }
}

// The order of the file, for another file that names the levels by their id
// (the index of --save-states): order[id - 1] is the level of that id.
TEST(StatesFile, TheOrderNamesTheLevelOfEachId) {
  StringSink out;
  write_states(kLevels, out);
  const std::vector<std::size_t> order = states_order(kLevels);
  ASSERT_EQ(order.size(), kLevels.size());
  for (std::size_t n = 0; n < order.size(); ++n) EXPECT_EQ(out.lines[n], state_line(n + 1, kLevels[order[n]]));
}

TEST(StatesFile, NoLevelsNoLines) {
  StringSink out;
  write_states({}, out);
  EXPECT_TRUE(out.lines.empty());
}

}  // namespace
}  // namespace wexla::output
