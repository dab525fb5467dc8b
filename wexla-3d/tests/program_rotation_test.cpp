// The built wexla-3d program's rotational runs (--J) on a small grid, in a
// fresh folder per test: the J = 0 block through the rotational path against
// the J = 0 run, the labels of the lowest rotational levels, the outputs
// against each other, the same bytes for any thread count, the refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app3d/options.h"
#include "problem/table.h"
#include "tests/support/child.h"
#include "tests/support/csv.h"
#include "tests/support/files.h"
#include "tests/support/temp_folder.h"
#include "tests/support/xml.h"
#include "wexla-3d/tests/program_support.h"

namespace wexla::app3d {
namespace {

using program_test::csv_rows;
using testing::lines_of;
using testing::read_file;
using testing::split_fields;
using Result = testing::Outcome;
using Row = std::map<std::string, std::string>;

// A grid small enough for a quick run of several J.
const std::vector<std::string> kSmallGrid = {"--nr", "10", "--nr-primitive", "60", "--nx", "16", "--threads", "1"};

class Rotation : public ::testing::Test {
protected:
  // The small grid with `extra`; an option of `extra` replaces the grid's own.
  Result run(const std::vector<std::string>& extra) const {
    return program_test::run_program(folder_.dir(), program_test::on_grid(kSmallGrid, extra));
  }
  std::string path(const std::string& name) const { return folder_.path(name); }
  bool empty_folder() const { return std::filesystem::is_empty(folder_.dir()); }

private:
  testing::TempFolder folder_;
};

double number(const Row& r, const char* key) { return std::stod(r.at(key)); }
std::string parent(const Row& r) { return r.at("v1") + " " + r.at("v2") + " " + r.at("v3"); }

TEST(RotationOptions, JListsAreReadAscendingAndWrittenBack) {
  struct Case {
    const char* list;
    std::vector<int> js;
    const char* written;
  };
  const std::vector<Case> cases = {
      {"3", {3}, "3"},        {"0-7", {0, 1, 2, 3, 4, 5, 6, 7}, "0-7"}, {"1,2,5", {1, 2, 5}, "1-2,5"},
      {"5,1", {1, 5}, "1,5"}, {"4,0-2", {0, 1, 2, 4}, "0-2,4"},         {"07", {7}, "7"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    EXPECT_EQ(parse_j_list(c.list), c.js);
    EXPECT_EQ(problem::j_list_text(c.js), c.written);
  }
}

TEST_F(Rotation, BadJIsRefusedBeforeAnyWork) {
  struct Case {
    std::vector<std::string> args;
    std::string names;  // in the one line of the refusal
  };
  const std::vector<Case> cases = {
      {{"--J", "-1"}, "\"-1\" is negative"},
      {{"--J", "8"}, "J = 8 is above 7"},
      {{"--J", "0-9"}, "J = 9 is above 7"},
      {{"--J", "x"}, "\"x\" is not a J"},
      {{"--J", "1.5"}, "\"1.5\" is not a J"},
      {{"--J", ""}, "--J: an empty list"},
      {{"--J", "1,,2"}, "an empty item"},
      {{"--J", "3-"}, "an empty item"},
      {{"--J", "3-1"}, "the range \"3-1\" does not go up"},
      {{"--J", "0-2,2"}, "J = 2 is given twice"},
      {{"--J", "1", "--J", "2"}, "--J given twice"},
      {{"--J", "1", "--check-convergence"}, "--check-convergence is not available with --J"},
      {{"--J", "1", "--svg-spectrum", "s.svg"}, "--svg-spectrum is not available with --J"},
      {{"--J", "1", "--svg-wavefunction", "2"}, "--svg-wavefunction is not available with --J"},
      {{"--J", "7", "--nx", "115"}, "--nx 115 is above 114"},
      {{"--svg-ladders", "l.svg"}, "--svg-ladders needs --J"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    if (std::find(args.begin(), args.end(), "--svg-ladders") == args.end())
      args.insert(args.end(), {"--states", "states.txt"});
    const Result r = run(args);
    SCOPED_TRACE(c.names);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(lines_of(r.err).size(), 1u) << r.err;
    EXPECT_NE(r.err.find(c.names), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty());
    EXPECT_TRUE(empty_folder()) << "an output was written";
  }
}

// J = 0 through the rotational path is the single k = 0 block on the full
// grid: its levels are those of the A1 and B2 blocks together, with their
// labels (the sums run in another order: equal to rounding).
TEST_F(Rotation, JZeroThroughTheRotationalPathIsTheJZeroRun) {
  const Result j0 = run({"--limit", "8000", "--csv"});
  const Result rot = run({"--limit", "8000", "--csv", "--J", "0"});
  ASSERT_EQ(j0.status, 0) << j0.err;
  ASSERT_EQ(rot.status, 0) << rot.err;
  const std::vector<Row> want = csv_rows(j0.out), got = csv_rows(rot.out);
  ASSERT_GE(want.size(), 10u);
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(parent(want[i]));
    EXPECT_NEAR(number(got[i], "energy_cm1"), number(want[i], "energy_cm1"), 1e-9 * number(want[i], "energy_cm1"));
    EXPECT_NEAR(number(got[i], "above_ground_cm1"), number(want[i], "above_lowest_cm1"), 1e-6);
    EXPECT_EQ(parent(got[i]), parent(want[i]));
    EXPECT_EQ(got[i].at("symmetry"), want[i].at("symmetry"));
    EXPECT_EQ(got[i].at("uncertain"), want[i].at("uncertain"));
    EXPECT_EQ(got[i].at("spin"), want[i].at("symmetry") == "A1" ? "para" : "ortho");
    EXPECT_EQ(got[i].at("J") + got[i].at("parity") + got[i].at("Ka") + got[i].at("Kc"), "0+00");
  }
}

// The J = 1 and 2 levels of the ground state and of the bend fundamental, by
// hand: within each parent and J the asymmetric-top order of Ka - Kc, parity
// (-1)^Kc, spin from (-1)^(v3 + Ka + Kc), the C2v(M) symmetry from both. The
// ground state's term values are within 0.1 cm-1 of water's observed ones
// even on this grid (a wrong rotational term moves them by cm-1).
TEST_F(Rotation, LabelsTheLowestRotationalLevelsAsTheFieldDoes) {
  const Result r = run({"--limit", "2000", "--csv", "--J", "1-2"});
  ASSERT_EQ(r.status, 0) << r.err;
  struct Expected {
    const char* label;  // J_KaKc
    const char* parity;
    const char* symmetry;
    const char* spin;
    double observed_cm1;  // ground state, above 0_00
  };
  const std::vector<Expected> stack = {{"1_01", "-", "B1", "ortho", 23.79},  {"1_11", "-", "A2", "para", 37.14},
                                       {"1_10", "+", "B2", "ortho", 42.37},  {"2_02", "+", "A1", "para", 70.09},
                                       {"2_12", "+", "B2", "ortho", 79.50},  {"2_11", "-", "A2", "para", 95.18},
                                       {"2_21", "-", "B1", "ortho", 134.90}, {"2_20", "+", "A1", "para", 136.16}};
  const std::vector<Row> rows = csv_rows(r.out);
  for (const char* p : {"0 0 0", "0 1 0"}) {
    std::vector<Row> levels;
    for (const Row& row : rows)
      if (parent(row) == p) levels.push_back(row);
    ASSERT_EQ(levels.size(), stack.size()) << p;
    for (std::size_t i = 0; i < stack.size(); ++i) {
      const Row& got = levels[i];
      SCOPED_TRACE(std::string(p) + " " + stack[i].label);
      EXPECT_EQ(got.at("J") + "_" + got.at("Ka") + got.at("Kc"), stack[i].label);
      EXPECT_EQ(got.at("parity"), stack[i].parity);
      EXPECT_EQ(got.at("symmetry"), stack[i].symmetry);
      EXPECT_EQ(got.at("spin"), stack[i].spin);
      EXPECT_EQ(got.at("uncertain"), "no");
      if (std::string(p) == "0 0 0") {
        EXPECT_NEAR(number(got, "above_ground_cm1"), stack[i].observed_cm1, 0.1);
      }
    }
  }
}

// The table, CSV, JSON, states file and ladders of one run hold the same
// levels; every byte is the same for 1 and 3 threads.
TEST_F(Rotation, OutputsAgreeAndThreadsChangeNoByte) {
  const std::vector<std::string> common = {"--limit", "1700", "--J", "0-2,4"};
  auto with = [&](std::vector<std::string> more) {
    more.insert(more.begin(), common.begin(), common.end());
    return run(more);
  };
  const Result one = with({"--csv", "--threads", "1", "--states", "s1.txt", "--svg-ladders", "l1.svg"});
  const Result three = with({"--csv", "--threads", "3", "--states", "s3.txt", "--svg-ladders", "l3.svg"});
  ASSERT_EQ(one.status, 0) << one.err;
  ASSERT_EQ(three.status, 0) << three.err;
  EXPECT_EQ(one.out, three.out);
  EXPECT_EQ(read_file(path("s1.txt")), read_file(path("s3.txt")));
  EXPECT_EQ(read_file(path("l1.svg")), read_file(path("l3.svg")));
  const Result json = with({"--json", "--threads", "3"});
  const Result table = with({"--threads", "3"});
  ASSERT_EQ(json.status, 0) << json.err;
  ASSERT_EQ(table.status, 0) << table.err;

  const std::vector<Row> rows = csv_rows(one.out);
  ASSERT_GE(rows.size(), 20u);
  for (const Row& row : rows) EXPECT_NE(row.at("J"), "3");
  const auto states = lines_of(read_file(path("s1.txt")));
  ASSERT_EQ(states.size(), rows.size());
  EXPECT_EQ(testing::xml_fault(read_file(path("l1.svg"))), "");
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Row& row = rows[i];
    SCOPED_TRACE(row.at("J") + "_" + row.at("Ka") + row.at("Kc") + " of " + parent(row));
    // CSV rows and states lines both ascend in energy; the degeneracy is the
    // spin weight times 2J + 1.
    const auto f = split_fields(states[i], ' ');
    std::vector<std::string> fields;
    for (const std::string& s : f)
      if (!s.empty()) fields.push_back(s);
    ASSERT_EQ(fields.size(), 12u) << states[i];
    EXPECT_EQ(fields[0], std::to_string(i + 1));
    EXPECT_NEAR(std::stod(fields[1]), number(row, "above_ground_cm1"), 5e-7);
    const int j = std::stoi(row.at("J"));
    EXPECT_EQ(std::stoi(fields[2]), (row.at("spin") == "ortho" ? 3 : 1) * (2 * j + 1));
    EXPECT_EQ(fields[3] + fields[4] + fields[5], row.at("J") + row.at("parity") + row.at("symmetry"));
    EXPECT_EQ(fields[6] + " " + fields[7] + " " + fields[8], parent(row));
    EXPECT_EQ(fields[9] + fields[10], row.at("Ka") + row.at("Kc"));
    // The uncertainty of a run without a convergence check: the bound.
    EXPECT_NEAR(std::stod(fields[11]), number(row, "bound_cm1"), 5e-7);
    // The JSON and the table carry each level's energy as the CSV does.
    const std::string energy = row.at("energy_cm1");
    EXPECT_NE(json.out.find("\"energy_cm1\": " + energy + ","), std::string::npos);
    char text[64];
    std::snprintf(text, sizeof text, "%.6f", number(row, "energy_cm1"));
    EXPECT_NE(table.out.find(text), std::string::npos) << text;
  }
  EXPECT_NE(json.out.find("\"J\": [0, 1, 2, 4]"), std::string::npos);
  EXPECT_NE(table.out.find("J = 0-2,4"), std::string::npos);
}

// A block stopped at the step cap is named by its J and parity, and the run
// ends as incomplete after its output.
TEST_F(Rotation, AStepCapReachedNamesTheBlock) {
  const Result r = run({"--limit", "2000", "--J", "2", "--max-steps", "60", "--json"});
  EXPECT_EQ(r.status, 3) << r.err;
  EXPECT_NE(r.err.find("the block J = 2, parity"), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("\"complete\": false"), std::string::npos);
}

// With --J and no --limit the limit is the default of the largest J
// (problem/rotational_limit.h), said in the heading and the JSON; the run is
// that of the same limit given, and holds the ground state's whole ladder of
// each J asked (J = 0 .. 3: 16 levels) and the bend fundamental.
TEST_F(Rotation, WithoutALimitTheRunTakesTheDefaultOfItsLargestJ) {
  const Result given = run({"--J", "0-3", "--limit", "2200", "--json"});
  const Result taken = run({"--J", "0-3", "--json"});
  ASSERT_EQ(taken.status, 0) << taken.err;
  EXPECT_EQ(taken.err, given.err);
  std::string without = taken.out;
  const std::string flag = "  \"limit_default\": true,\n";
  const std::size_t at = without.find(flag);
  ASSERT_NE(at, std::string::npos) << taken.out;
  without.erase(at, flag.size());
  EXPECT_EQ(without, given.out);
  EXPECT_EQ(given.out.find("limit_default"), std::string::npos);

  const Result table = run({"--J", "0-3"});
  EXPECT_NE(table.out.find(" up to 2200.0 cm-1 above the J = 0 ground level ("), std::string::npos) << table.out;
  EXPECT_NE(table.out.find("\n limit: the default with --J, the rigid rotor's lowest level of J = 3 plus 1.25 bend "
                           "quanta, rounded up to 100 cm-1 (--limit sets another)\n"),
            std::string::npos)
      << table.out;
  const std::vector<Row> rows = csv_rows(run({"--J", "0-3", "--csv"}).out);
  int ground = 0, bend_origin = 0;
  for (const Row& r : rows) {
    ground += parent(r) == "0 0 0" ? 1 : 0;
    bend_origin += parent(r) == "0 1 0" && r.at("J") == "0" ? 1 : 0;
  }
  EXPECT_EQ(ground, 1 + 3 + 5 + 7);
  EXPECT_EQ(bend_origin, 1);
}

}  // namespace
}  // namespace wexla::app3d
