// The built wexla-3d program, run in a fresh folder on a small grid (a second
// or two per run): its table, CSV and JSON against each other, its pictures as
// XML, the labels of the lowest levels, its refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "output/npy.h"
#include "tests/support/child.h"
#include "tests/support/csv.h"
#include "tests/support/files.h"
#include "tests/support/python.h"
#include "tests/support/sanitizer.h"
#include "tests/support/temp_folder.h"
#include "tests/support/xml.h"
#include "wexla-3d/tests/program_support.h"

namespace wexla::app3d {
namespace {

using program_test::csv_rows;
using testing::lines_of;
using testing::read_file;
using testing::split_fields;
using testing::xml_fault;
using Result = testing::Outcome;

// A grid small enough for a quick run; its lowest levels are water's lowest.
const std::vector<std::string> kSmallGrid = {"--nr", "10",      "--nr-primitive", "60",        "--nx",
                                             "16",   "--limit", "8000",           "--threads", "1"};

// Each test in a fresh working folder; the program runs there as a child
// process with its arguments, so that the folder holds only what it writes.
class Program : public ::testing::Test {
protected:
  Result run(const std::vector<std::string>& args) const { return program_test::run_program(folder_.dir(), args); }
  // The small grid with `extra`; an option of `extra` replaces the grid's own
  // (each option is given once).
  Result run_small(const std::vector<std::string>& extra) const {
    return run(program_test::on_grid(kSmallGrid, extra));
  }
  std::string path(const std::string& name) const { return folder_.path(name); }
  std::vector<std::string> files() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder_.dir()))
      names.push_back(e.path().filename().string());
    return names;
  }

private:
  testing::TempFolder folder_;
};

// The error stream without the notes on a grid smaller than its limit's
// default, which the small grid of these tests always draws.
std::string without_grid_notes(const std::string& err) {
  std::string kept;
  for (const std::string& line : lines_of(err)) {
    if (line.rfind("wexla-3d: warning: the grid is smaller than the default", 0) != 0) kept += line + "\n";
  }
  return kept;
}

// The flat objects of the JSON "levels" array: each {"key": value, ...} on one
// line, values as their text. The whole document is checked for strictness
// (balanced brackets, no NaN or Infinity) separately.
std::vector<std::map<std::string, std::string>> json_levels(const std::string& text) {
  std::vector<std::map<std::string, std::string>> rows;
  bool in_levels = false;
  for (const std::string& l : lines_of(text)) {
    if (l.find("\"levels\": [") != std::string::npos) {
      in_levels = true;
      continue;
    }
    if (!in_levels) continue;
    if (l.find(']') != std::string::npos && l.find('{') == std::string::npos) break;
    const auto open = l.find('{'), close = l.rfind('}');
    std::map<std::string, std::string> row;
    for (const std::string& item : split_fields(l.substr(open + 1, close - open - 1), ',')) {
      const auto colon = item.find(':');
      std::string key = item.substr(0, colon), value = item.substr(colon + 1);
      key.erase(0, key.find('"') + 1);
      key.erase(key.rfind('"'));
      value.erase(0, value.find_first_not_of(' '));
      if (!value.empty() && value.front() == '"') value = value.substr(1, value.size() - 2);
      row[key] = value;
    }
    rows.push_back(row);
  }
  return rows;
}

bool strict_json(const std::string& text) {
  int depth = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\') ++i;
      else if (c == '"') in_string = false;
      continue;
    }
    if (c == '"') in_string = true;
    else if (c == '{' || c == '[') ++depth;
    else if (c == '}' || c == ']') --depth;
    if (depth < 0) return false;
  }
  return depth == 0 && !in_string && text.find("NaN") == std::string::npos && text.find("nan") == std::string::npos &&
         text.find("inf") == std::string::npos && text.find("Infinity") == std::string::npos;
}

std::size_t count_of(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

TEST_F(Program, TableCsvAndJsonGiveTheSameLevels) {
  const Result table = run_small({});
  const Result csv = run_small({"--csv"});
  const Result json = run_small({"--json"});
  ASSERT_EQ(table.status, 0) << table.err;
  ASSERT_EQ(csv.status, 0) << csv.err;
  ASSERT_EQ(json.status, 0) << json.err;
  EXPECT_EQ(lines_of(csv.out).front(),
            "number,energy_cm1,above_lowest_cm1,symmetry,v1,v2,v3,bound_cm1,copies,uncertain,weight,v1_2,v2_2,v3_2,"
            "weight2,uncertain_reason,mean_r1_bohr,mean_r_oh_bohr,mean_theta_deg,mean_r_hh_bohr");
  EXPECT_TRUE(strict_json(json.out)) << json.out;
  const auto rows = csv_rows(csv.out);
  const auto objects = json_levels(json.out);
  ASSERT_GE(rows.size(), 5u);
  ASSERT_EQ(objects.size(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    for (const char* key : {"number", "energy_cm1", "above_lowest_cm1", "symmetry", "v1", "v2", "v3", "bound_cm1",
                            "copies", "weight", "v1_2", "v2_2", "v3_2", "weight2", "uncertain_reason", "mean_r1_bohr",
                            "mean_r_oh_bohr", "mean_theta_deg", "mean_r_hh_bohr"}) {
      EXPECT_EQ(rows[i].at(key), objects[i].at(key)) << key;
    }
    EXPECT_EQ(rows[i].at("uncertain") == "yes", objects[i].at("uncertain") == "true");
    EXPECT_EQ(rows[i].at("uncertain") == "yes", !rows[i].at("uncertain_reason").empty());
    EXPECT_EQ(std::stoi(rows[i].at("number")), static_cast<int>(i) + 1);
    // The table shows the same values, rounded.
    const double e = std::stod(rows[i].at("energy_cm1"));
    char expected[64];
    std::snprintf(expected, sizeof expected, "%17.6f", e);
    EXPECT_NE(table.out.find(expected), std::string::npos) << expected;
    if (i > 0) {
      EXPECT_GE(e, std::stod(rows[i - 1].at("energy_cm1")));
    }
    EXPECT_LE(std::stod(rows[i].at("above_lowest_cm1")), 8000.0);
  }
  EXPECT_EQ(std::stod(rows[0].at("above_lowest_cm1")), 0.0);
  // The closing lines: the runs of both blocks and the time.
  EXPECT_NE(table.out.find(" A1 "), std::string::npos);
  EXPECT_NE(table.out.find("matrix-vector products; B2 "), std::string::npos) << table.out;
  EXPECT_NE(json.out.find("\"runs\": ["), std::string::npos);
  // Not a terminal: no progress on the error stream, only the note that the
  // small grid is below the default for its limit, in the table heading and
  // the JSON as well.
  const std::string note =
      "the grid is smaller than the default for --limit 8000 (--nr 10 below 26, "
      "--nr-primitive 60 below 120, --nx 16 below 30)";
  for (const Result* r : {&table, &csv, &json}) {
    EXPECT_EQ(lines_of(r->err).size(), 1u) << r->err;
    EXPECT_EQ(r->err.rfind("wexla-3d: warning: " + note, 0), 0u) << r->err;
  }
  EXPECT_NE(table.out.find("\n note: " + note), std::string::npos) << table.out;
  EXPECT_NE(json.out.find("\"grid_checked\": false,"), std::string::npos);
  EXPECT_NE(json.out.find("\"grid_notes\": [\"" + note), std::string::npos);
}

// The default grid for its limit: no note anywhere.
TEST_F(Program, ADefaultGridIsStatedAsChecked) {
  const Result json = run({"--json", "--limit", "0"});
  ASSERT_EQ(json.status, 0) << json.err;
  EXPECT_EQ(json.err, "");
  EXPECT_NE(json.out.find("\"grid_checked\": true,"), std::string::npos);
  EXPECT_NE(json.out.find("\"grid_notes\": [],"), std::string::npos);
  EXPECT_TRUE(strict_json(json.out));
}

// One thread (the blocks one after the other), two (the blocks at the same
// time), three and eight (teams inside the blocks): the same CSV to the byte.
TEST_F(Program, ThreadCountChangesNoDigit) {
  const Result one = run_small({"--csv", "--threads", "1"});
  ASSERT_EQ(one.status, 0) << one.err;
  for (const char* threads : {"2", "3", "8"}) {
    const Result other = run_small({"--csv", "--threads", threads});
    ASSERT_EQ(other.status, 0) << threads << ": " << other.err;
    EXPECT_EQ(one.out, other.out) << threads << " threads";
  }
}

TEST_F(Program, LabelsTheLowestLevelsAsASpectroscopistDoes) {
  const Result csv = run_small({"--csv"});
  ASSERT_EQ(csv.status, 0) << csv.err;
  const auto rows = csv_rows(csv.out);
  ASSERT_GE(rows.size(), 5u);
  const char* expected[5][2] = {{"A1", "000"}, {"A1", "010"}, {"A1", "020"}, {"A1", "100"}, {"B2", "001"}};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_EQ(rows[i].at("symmetry"), expected[i][0]);
    EXPECT_EQ(rows[i].at("v1") + rows[i].at("v2") + rows[i].at("v3"), expected[i][1]);
    EXPECT_EQ(rows[i].at("uncertain"), "no");
  }
  // The band origins of water, loosely: the small grid is not converged.
  const double origins[5] = {0.0, 1594.7, 3151.6, 3657.1, 3755.9};
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(std::stod(rows[i].at("above_lowest_cm1")), origins[i], 15.0) << i + 1;
  for (const auto& r : rows) {
    EXPECT_EQ(std::stoi(r.at("v3")) % 2 == 1, r.at("symmetry") == "B2") << r.at("number");
  }
}

// The geometry of the lowest levels as water's: the ground level near the
// equilibrium (bonds a little longer, the anharmonic stretch), a stretch
// quantum lengthens the bonds, a bend quantum opens the angle (the bend
// potential rises more steeply towards small angles).
TEST_F(Program, ExpectationValuesShowWhatEachLevelDoes) {
  const Result csv = run_small({"--csv"});
  ASSERT_EQ(csv.status, 0) << csv.err;
  const auto rows = csv_rows(csv.out);
  ASSERT_GE(rows.size(), 5u);
  const auto value = [&](int level, const char* key) { return std::stod(rows[level - 1].at(key)); };
  EXPECT_NEAR(value(1, "mean_r_oh_bohr"), 1.84, 0.02);                       // equilibrium 1.8102
  EXPECT_NEAR(value(1, "mean_theta_deg"), 104.5, 0.5);                       // bond angle, not the Radau angle of 107.8
  EXPECT_NEAR(value(1, "mean_r_hh_bohr"), 2.90, 0.03);                       // 2 r sin(theta/2) = 2.86 at equilibrium
  EXPECT_NEAR(value(1, "mean_r1_bohr"), 1.80, 0.02);                         // Radau R_e 1.7718
  EXPECT_GT(value(4, "mean_r_oh_bohr") - value(1, "mean_r_oh_bohr"), 0.02);  // 100
  EXPECT_GT(value(5, "mean_r_oh_bohr") - value(1, "mean_r_oh_bohr"), 0.02);  // 001
  EXPECT_GT(value(2, "mean_theta_deg") - value(1, "mean_theta_deg"), 0.5);   // 010
  EXPECT_GT(value(3, "mean_theta_deg") - value(2, "mean_theta_deg"), 0.5);   // 020
  EXPECT_LT(std::fabs(value(2, "mean_r_oh_bohr") - value(1, "mean_r_oh_bohr")), 0.01);
}

// The convergence check against the same grid enlarged by hand: each change
// is the move of the level matched in order within its block, in the table,
// the CSV and the JSON alike; moving levels are named on the error stream.
TEST_F(Program, CheckConvergenceReportsEachLevelsMoveOnTheEnlargedGrids) {
  const Result csv = run_small({"--csv", "--check-convergence"});
  ASSERT_EQ(csv.status, 0) << csv.err;
  EXPECT_EQ(lines_of(csv.out).front(),
            "number,energy_cm1,above_lowest_cm1,symmetry,v1,v2,v3,bound_cm1,copies,uncertain,weight,v1_2,v2_2,v3_2,"
            "weight2,uncertain_reason,mean_r1_bohr,mean_r_oh_bohr,mean_theta_deg,mean_r_hh_bohr,change_nr_cm1,"
            "change_range_cm1,change_nx_cm1");
  const auto rows = csv_rows(csv.out);
  ASSERT_GE(rows.size(), 5u);
  // The angular enlargement of the small grid is --nx 24, solved 10 cm-1 beyond the limit.
  std::vector<std::string> by_hand_args = kSmallGrid;
  by_hand_args[5] = "24";
  by_hand_args[7] = "8010";
  by_hand_args.push_back("--csv");
  const Result by_hand = run(by_hand_args);
  ASSERT_EQ(by_hand.status, 0) << by_hand.err;
  const auto enlarged = csv_rows(by_hand.out);
  const double lowest = std::stod(rows[0].at("energy_cm1")), lowest_enlarged = std::stod(enlarged[0].at("energy_cm1"));
  std::map<std::string, std::size_t> next;  // the next partner in each block
  int moving = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.at("number"));
    std::size_t& k = next[row.at("symmetry")];
    while (k < enlarged.size() && enlarged[k].at("symmetry") != row.at("symmetry")) ++k;
    ASSERT_LT(k, enlarged.size());
    const double e = std::stod(row.at("energy_cm1")), f = std::stod(enlarged[k].at("energy_cm1"));
    const double change = f - e, above = (f - lowest_enlarged) - (e - lowest);
    const double expected = std::fabs(above) > std::fabs(change) ? above : change;
    EXPECT_NEAR(std::stod(row.at("change_nx_cm1")), expected, 1e-9);
    ++k;
    bool moves = false;
    for (const char* key : {"change_nr_cm1", "change_range_cm1", "change_nx_cm1"}) {
      moves = moves || std::fabs(std::stod(row.at(key))) > 0.01;
    }
    if (moves) {
      ++moving;
      EXPECT_NE(csv.err.find("warning: level " + row.at("number") + " ("), std::string::npos) << csv.err;
    }
  }
  // The small grid is far from converged: named levels and a closing line.
  EXPECT_GT(moving, 0);
  EXPECT_NE(csv.err.find("wexla-3d: convergence check on the grid enlarged in one direction at a time: radial "
                         "points --nr 10 -> 16, --nr-primitive 60 -> 96; radial range (1, 3.8) -> (0.8, 4.3) bohr at "
                         "the same spacing: --nr 10 -> 13, --nr-primitive 60 -> 75; angular points --nx 16 -> 24\n"),
            std::string::npos)
      << csv.err;
  const std::string summary = "levels move by more than 0.01 cm-1";
  EXPECT_NE(csv.err.find("wexla-3d: convergence: the largest change is "), std::string::npos) << csv.err;
  EXPECT_NE(csv.err.find(std::to_string(moving) + " " + summary), std::string::npos) << csv.err;

  const Result table = run_small({"--check-convergence"});
  ASSERT_EQ(table.status, 0) << table.err;
  EXPECT_NE(table.out.find("   d(nx)      angular points: --nx 16 -> 24\n"), std::string::npos) << table.out;
  EXPECT_NE(table.out.find("copies      d(nr)   d(range)      d(nx)\n"), std::string::npos);
  EXPECT_NE(table.out.find("\n convergence: the largest change is "), std::string::npos);
  const Result json = run_small({"--json", "--check-convergence"});
  ASSERT_EQ(json.status, 0) << json.err;
  EXPECT_TRUE(strict_json(json.out));
  const auto objects = json_levels(json.out);
  ASSERT_EQ(objects.size(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    for (const char* key : {"change_nr_cm1", "change_range_cm1", "change_nx_cm1"}) {
      EXPECT_EQ(objects[i].at(key), rows[i].at(key)) << key;
    }
  }
  EXPECT_NE(json.out.find("\"convergence\": {"), std::string::npos);
  EXPECT_NE(json.out.find("\"levels_moving\": [1, "), std::string::npos) << json.out;
}

// A converged grid: the check names no level.
TEST_F(Program, CheckConvergenceOfTheDefaultGridNamesNoLevel) {
  const Result csv = run({"--csv", "--check-convergence", "--limit", "0"});
  ASSERT_EQ(csv.status, 0) << csv.err;
  const auto err = lines_of(csv.err);
  ASSERT_EQ(err.size(), 2u) << csv.err;
  EXPECT_EQ(err[0].rfind("wexla-3d: convergence check on the grid enlarged", 0), 0u);
  EXPECT_NE(err[1].find("(level 1, A1 0 0 0, "), std::string::npos) << err[1];
  EXPECT_NE(err[1].find("every level within 0.01 cm-1"), std::string::npos) << err[1];
}

TEST_F(Program, LimitZeroReportsTheGroundLevelAlone) {
  const Result csv = run_small({"--csv", "--limit", "0"});
  ASSERT_EQ(csv.status, 0) << csv.err;
  const auto rows = csv_rows(csv.out);
  ASSERT_EQ(rows.size(), 1u) << csv.out;
  EXPECT_EQ(rows[0].at("symmetry"), "A1");
  EXPECT_EQ(rows[0].at("above_lowest_cm1"), "0.0");
  EXPECT_EQ(rows[0].at("v1") + rows[0].at("v2") + rows[0].at("v3"), "000");
}

TEST_F(Program, PicturesAreWellFormedSvg) {
  const Result csv = run_small(
      {"--csv", "--svg-spectrum", "spectrum.svg", "--svg-wavefunction", "1", "--svg-wavefunction", "5=stretch.svg"});
  ASSERT_EQ(csv.status, 0) << csv.err;
  const auto rows = csv_rows(csv.out);
  ASSERT_GE(rows.size(), 5u);
  ASSERT_EQ(rows[4].at("symmetry"), "B2");  // one picture of each block
  const std::string spectrum = read_file(path("spectrum.svg"));
  EXPECT_EQ(xml_fault(spectrum), "");
  EXPECT_EQ(count_of(spectrum, "<line class=\"level\""), rows.size());
  EXPECT_NE(spectrum.find("&quot;?&quot;"), std::string::npos);  // text escaped
  for (const char* name : {"wavefunction-1.svg", "stretch.svg"}) {
    SCOPED_TRACE(name);
    const std::string svg = read_file(path(name));
    EXPECT_EQ(xml_fault(svg), "");
    EXPECT_GT(count_of(svg, "<rect"), 20u);
    EXPECT_NE(svg.find("R1 / bohr"), std::string::npos);
  }
  EXPECT_FALSE(std::filesystem::exists(path("wavefunction-5.svg")));
  // 001 has its node on R1 = R2; the ground level has none.
  EXPECT_NE(read_file(path("stretch.svg")).find("<path class=\"node\""), std::string::npos);
  EXPECT_EQ(read_file(path("wavefunction-1.svg")).find("<path class=\"node\""), std::string::npos);
}

// The smallest grid, 2 points per coordinate: every picture still well-formed
// (the run says the grid cannot hold the levels: status 3).
TEST_F(Program, PicturesOfTheSmallestGridAreWellFormed) {
  const Result r = run({"--csv", "--nr",
                        "2",     "--nr-primitive",
                        "2",     "--nx",
                        "2",     "--limit",
                        "40000", "--threads",
                        "1",     "--svg-spectrum",
                        "s.svg", "--svg-wavefunction",
                        "1",     "--svg-wavefunction",
                        "2",     "--svg-wavefunction",
                        "3",     "--svg-wavefunction",
                        "4"});
  ASSERT_EQ(r.status, 3) << r.err;
  EXPECT_NE(r.err.find("2 radial points cannot hold it"), std::string::npos) << r.err;
  const auto rows = csv_rows(r.out);
  ASSERT_GE(rows.size(), 4u);
  bool b2 = false;
  for (int n = 1; n <= 4; ++n) b2 = b2 || rows[n - 1].at("symmetry") == "B2";
  EXPECT_TRUE(b2);  // one B2 level among them: its cut has a single radial point
  for (const char* name :
       {"s.svg", "wavefunction-1.svg", "wavefunction-2.svg", "wavefunction-3.svg", "wavefunction-4.svg"}) {
    EXPECT_EQ(xml_fault(read_file(path(name))), "") << name;
  }
}

// The saved states read back: the grid as the table's, the pairs in the
// layout the index states, each vector normalised and orthogonal to the
// others of its block, and the geometry of the CSV recomputed from them.
TEST_F(Program, SavedStatesReadBackAsTheLevelsOfTheRun) {
  const Result csv = run_small({"--csv", "--save-states", "states/run"});
  ASSERT_EQ(csv.status, 0) << csv.err;
  const auto rows = csv_rows(csv.out);
  const auto load = [&](const std::string& name) { return output::read_npy(path("states/run/" + name)); };
  const output::NpyArray r = load("radial_points.npy"), wr = load("radial_weights.npy");
  const output::NpyArray x = load("angular_points.npy"), wx = load("angular_weights.npy");
  const std::size_t nr = 10, nx = 16;
  ASSERT_EQ(r.shape, std::vector<std::size_t>{nr});
  ASSERT_EQ(wr.shape, std::vector<std::size_t>{nr});
  ASSERT_EQ(x.shape, std::vector<std::size_t>{nx});
  ASSERT_EQ(wx.shape, std::vector<std::size_t>{nx});
  double weight_sum = 0;
  for (std::size_t k = 0; k < nx; ++k) weight_sum += wx.f8[k];
  EXPECT_NEAR(weight_sum, 2.0, 1e-12);
  for (std::size_t i = 0; i < nr; ++i) {
    EXPECT_GT(r.f8[i], 1.0);
    EXPECT_LT(r.f8[i], 3.8);
    EXPECT_GT(wr.f8[i], 0.0);
    if (i > 0) {
      EXPECT_GT(r.f8[i], r.f8[i - 1]);
    }
  }
  const std::string index = read_file(path("states/run/index.json"));
  EXPECT_TRUE(strict_json(index));
  std::map<std::string, int> row_of_block;
  for (const auto& level : rows) {
    const std::string& sym = level.at("symmetry");
    const std::string entry =
        "{\"number\": " + level.at("number") + ", \"energy_cm1\": " + level.at("energy_cm1") +
        ", \"above_lowest_cm1\": " + level.at("above_lowest_cm1") + ", \"symmetry\": \"" + sym +
        "\", \"v1\": " + level.at("v1") + ", \"v2\": " + level.at("v2") + ", \"v3\": " + level.at("v3") +
        ", \"uncertain\": " + (level.at("uncertain") == "yes" ? "true" : "false") + ", \"uncertain_reason\": \"" +
        level.at("uncertain_reason") + "\", \"weight\": " + level.at("weight") + ", \"file\": \"" + sym +
        "_vectors.npy\", \"row\": " + std::to_string(row_of_block[sym]++) + "}";
    EXPECT_NE(index.find(entry), std::string::npos) << entry;
  }
  for (const char* sym : {"A1", "B2"}) {
    SCOPED_TRACE(sym);
    const bool a1 = std::string(sym) == "A1";
    const output::NpyArray pairs = load(std::string(sym) + "_pairs.npy");
    const output::NpyArray v = load(std::string(sym) + "_vectors.npy");
    const std::size_t count = a1 ? nr * (nr + 1) / 2 : nr * (nr - 1) / 2;
    ASSERT_EQ(pairs.shape, (std::vector<std::size_t>{count, 2}));
    ASSERT_EQ(v.shape, (std::vector<std::size_t>{static_cast<std::size_t>(row_of_block[sym]), count, nx}));
    // (0,0), (1,0), (1,1), (2,0), ... for A1; (1,0), (2,0), (2,1), ... for B2.
    std::size_t p = 0;
    for (std::size_t i = 0; i < nr; ++i) {
      for (std::size_t j = 0; j < (a1 ? i + 1 : i); ++j, ++p) {
        EXPECT_EQ(pairs.i8[2 * p], static_cast<std::int64_t>(i));
        EXPECT_EQ(pairs.i8[2 * p + 1], static_cast<std::int64_t>(j));
      }
    }
    const std::size_t dim = count * nx;
    for (std::size_t n = 0; n < v.shape[0]; ++n) {
      double norm = 0, overlap = 0, r1 = 0;
      for (std::size_t q = 0; q < dim; ++q) {
        const double c = v.f8[n * dim + q];
        norm += c * c;
        if (n > 0) overlap += c * v.f8[(n - 1) * dim + q];
        // Each pair function puts half its weight at (i, j) and half at (j, i).
        const std::size_t pair = q / nx;
        r1 += c * c * 0.5 * (r.f8[pairs.i8[2 * pair]] + r.f8[pairs.i8[2 * pair + 1]]);
      }
      EXPECT_NEAR(norm, 1.0, 1e-12) << n;
      EXPECT_NEAR(overlap, 0.0, 1e-8) << n;
      std::size_t seen = 0;
      for (const auto& level : rows) {
        if (level.at("symmetry") == sym && seen++ == n) {
          EXPECT_NEAR(r1, std::stod(level.at("mean_r1_bohr")), 1e-12) << n;
        }
      }
    }
  }
}

// The example of the manual, run by numpy when there is one: it unpacks the
// blocks to the full grid, recomputes <R1> of the ground level and takes a
// transition moment.
TEST_F(Program, SavedStatesLoadInNumpy) {
  const std::string python = testing::python3();
  ASSERT_FALSE(python.empty()) << testing::kPythonMissing;
  const Result csv = run_small({"--csv", "--save-states", "states"});
  ASSERT_EQ(csv.status, 0) << csv.err;
  const auto rows = csv_rows(csv.out);
  testing::write_file(path("example.py"), R"(import json
import numpy as np

d = "states"
index = json.load(open(f"{d}/index.json"))
r, x = np.load(f"{d}/radial_points.npy"), np.load(f"{d}/angular_points.npy")

def full_grid(sym):
    """The block's levels on the full grid, c[n, i, j, k] at (R1, R2, x) = (r_i, r_j, x_k)."""
    v, (i, j) = np.load(f"{d}/{sym}_vectors.npy"), np.load(f"{d}/{sym}_pairs.npy").T
    s = np.where(i == j, 1.0, np.sqrt(0.5))[None, :, None] * v
    c = np.zeros((len(v), len(r), len(r), len(x)))
    c[:, i, j] = s
    c[:, j[i != j], i[i != j]] = (1.0 if sym == "A1" else -1.0) * s[:, i != j]
    return c

a1, b2 = full_grid("A1"), full_grid("B2")
R1, R2, X = np.meshgrid(r, r, x, indexing="ij")
mu = 0.1 * (R1 - R2)
print(repr((a1[0] ** 2 * R1).sum()), repr((a1[0] * mu * b2[0]).sum()))
print(repr(np.abs(np.einsum("aijk,bijk->ab", a1, a1) - np.eye(len(a1))).max()), len(index["levels"]))
)");
  testing::ChildSetup setup;
  setup.dir = path("");
  setup.args = {"example.py"};
  const Result py = testing::run_child(python, setup);
  ASSERT_EQ(py.status, 0) << py.err;
  const auto out = lines_of(py.out);
  ASSERT_EQ(out.size(), 2u) << py.out;
  const auto first = split_fields(out[0], ' '), second = split_fields(out[1], ' ');
  EXPECT_NEAR(std::stod(first[0]), std::stod(rows[0].at("mean_r1_bohr")), 1e-12);
  // The moment of 000 -> 001 for mu = 0.1 (R1 - R2): a stretch quantum moves
  // the bonds by about 0.1 bohr, so a few thousandths.
  EXPECT_GT(std::fabs(std::stod(first[1])), 1e-3);
  EXPECT_LT(std::fabs(std::stod(first[1])), 0.05);
  EXPECT_LT(std::stod(second[0]), 1e-6);  // orthonormal on the full grid, to the Ritz vectors' accuracy
  EXPECT_EQ(std::stoul(second[1]), rows.size());
}

TEST_F(Program, RefusesBadOptionsBeforeAnyWork) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{"--nr", "1"}, "wexla-3d: command line: --nr: \"1\", expected a radial grid size from 2 to"},
      {{"--nx", "100000"}, "--nx: \"100000\", expected an angular grid size from 2 to"},
      {{"--r-min", "-1"}, "--r-min -1: a Radau distance is at least 0 bohr"},
      {{"--r-min", "2", "--r-max", "1"}, "the radial range --r-min 2 to --r-max 1 bohr is empty"},
      {{"--limit", "-5"}, "--limit: \"-5\", expected an energy of at least 0 cm-1"},
      {{"--nx", "ten"}, "--nx: \"ten\" is not a whole number"},
      {{"--wavefunction", "1"}, "unknown option \"--wavefunction\""},
      {{"--svg-spectrum", "s.svg", "--nr", "0"}, "--nr: \"0\""},
      {{"--save-states", ""}, "--save-states needs a file name"},
      {{"--nx", "20", "--limit", "9000", "--nx", "24"}, "--nx given twice (\"20\", then \"24\"): it takes one value"},
      // Grids and limits that would run for minutes and report nonsense.
      {{"--r-max", "1e6"}, "--r-max 1e+06: the surface is meant for Radau distances up to 6 bohr"},
      {{"--r-min", "5", "--r-max", "6"}, "the radial range --r-min 5 to --r-max 6 bohr cannot hold the ground level"},
      {{"--r-min", "1.7", "--r-max", "1.9"}, "(--r-min at most 1.33, --r-max at least 2.30)"},
      {{"--limit", "1e9"}, "--limit 1e+09: its levels would lie above the potential's cap, --ceiling 1 hartree"},
      {{"--ceiling", "0.01"}, "--ceiling 0.01 hartree (2194.7 cm-1 above the minimum) caps the potential below"},
      {{"--svg-spectrum", "./s.svg", "--svg-wavefunction", "3", "--svg-spectrum", "s.svg"},
       "--svg-spectrum given twice"},
      {{"--svg-spectrum", "./wavefunction-3.svg", "--svg-wavefunction", "3"},
       "--svg-spectrum \"./wavefunction-3.svg\" and --svg-wavefunction 3 \"wavefunction-3.svg\" are one file"},
      {{"--svg-wavefunction", "2=a.svg", "--svg-wavefunction", "3=./a.svg"},
       "--svg-wavefunction 2 \"a.svg\" and --svg-wavefunction 3 \"./a.svg\" are one file"},
      {{"--svg-spectrum", "states/index.json", "--save-states", "./states"},
       "--svg-spectrum \"states/index.json\" and --save-states \"./states/index.json\" are one file"},
      {{"--svg-spectrum", "/dev/stdout"}, "--svg-spectrum \"/dev/stdout\" is the standard output"},
      {{"--svg-spectrum", "/proc/self/fd/2"}, "--svg-spectrum \"/proc/self/fd/2\" is the error stream"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front());
    const Result r = run(c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
    EXPECT_TRUE(files().empty());
  }
  // A folder for the states that is a file: refused before any work.
  testing::write_file(path("taken"), "x");
  const Result taken = run_small({"--save-states", "taken/states"});
  EXPECT_EQ(taken.status, 2);
  EXPECT_EQ(taken.out, "");
  EXPECT_NE(taken.err.find("taken/states: cannot be created as the folder of --save-states"), std::string::npos)
      << taken.err;
  std::filesystem::remove(path("taken"));
}

// A picture of a level the run does not find: the table and the other
// pictures are written, then the refusal; no file is left for that level.
TEST_F(Program, APictureOfALevelNotFoundIsRefusedAfterTheTable) {
  testing::write_file(path("wavefunction-40.svg"), "earlier picture");
  const Result r = run_small({"--csv", "--svg-spectrum", "s.svg", "--svg-wavefunction", "2", "--svg-wavefunction",
                              "999", "--svg-wavefunction", "40"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(without_grid_notes(r.err),
            "wexla-3d: command line: --svg-wavefunction 999, 40: the run found 15 levels up to 8000.0 cm-1 above the "
            "lowest (raise --limit for higher ones)\n");
  EXPECT_EQ(csv_rows(r.out).size(), 15u);
  EXPECT_EQ(xml_fault(read_file(path("s.svg"))), "");
  EXPECT_EQ(xml_fault(read_file(path("wavefunction-2.svg"))), "");
  EXPECT_EQ(read_file(path("wavefunction-40.svg")), "earlier picture");
  std::vector<std::string> names = files();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"s.svg", "wavefunction-2.svg", "wavefunction-40.svg"}));
}

// Every output is opened before the work and none emptied until all are:
// a picture that cannot be written leaves the earlier ones as they were.
TEST_F(Program, AnOutputThatCannotBeOpenedStopsTheRunBeforeAnyIsReplaced) {
  testing::write_file(path("s.svg"), "earlier spectrum");
  testing::write_file(path("wavefunction-1.svg"), "earlier picture");
  ASSERT_EQ(::mkdir(path("wavefunction-2.svg").c_str(), 0755), 0);
  const Result r = run(
      {"--nr", "40", "--nx", "50", "--svg-spectrum", "s.svg", "--svg-wavefunction", "1", "--svg-wavefunction", "2"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "wexla-3d: wavefunction-2.svg: cannot open for writing: Is a directory\n");
  EXPECT_EQ(read_file(path("s.svg")), "earlier spectrum");
  EXPECT_EQ(read_file(path("wavefunction-1.svg")), "earlier picture");
}

// A run stopped by the step cap: the levels it has in every format, each
// block named on the error stream with how many levels may be missing, and
// exit status 3.
TEST_F(Program, AStepCapReachedIsIncompleteInEveryFormat) {
  const std::string a1 =
      "wexla-3d: A1 block stopped at the step cap (--max-steps 100) before its levels up to 8000.0 "
      "cm-1 above the lowest were complete: 2 found, at least 8 and up to about 10 missing";
  const std::string b2 =
      "wexla-3d: B2 block stopped at the step cap (--max-steps 100) before its levels up to 8000.0 "
      "cm-1 above the lowest were complete: 2 found, at least 2 and up to about 3 missing";
  const Result table = run_small({"--max-steps", "100"});
  const Result csv = run_small({"--max-steps", "100", "--csv"});
  const Result json = run_small({"--max-steps", "100", "--json"});
  for (const Result* r : {&table, &csv, &json}) {
    EXPECT_EQ(r->status, 3) << r->err;
    const auto lines = lines_of(without_grid_notes(r->err));
    ASSERT_EQ(lines.size(), 2u) << r->err;
    EXPECT_EQ(lines[0].rfind(a1, 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind(b2, 0), 0u) << lines[1];
  }
  EXPECT_EQ(csv_rows(csv.out).size(), 4u);
  EXPECT_EQ(json_levels(json.out).size(), 4u);
  EXPECT_NE(table.out.find(" 4 levels (2 A1, 2 B2)"), std::string::npos) << table.out;
  EXPECT_NE(table.out.find("(NOT converged: step cap reached)"), std::string::npos);
  EXPECT_TRUE(strict_json(json.out));
  EXPECT_NE(json.out.find("\"complete\": false,"), std::string::npos);
  EXPECT_NE(json.out.find("\"warnings\": [\"A1 block stopped at the step cap"), std::string::npos) << json.out;
  // Ten steps find nothing at all: an empty table, and the run says so.
  const Result none = run_small({"--max-steps", "10", "--csv"});
  EXPECT_EQ(none.status, 3);
  EXPECT_EQ(csv_rows(none.out).size(), 0u);
  EXPECT_NE(none.err.find("wexla-3d: no level was found: the table is empty"), std::string::npos) << none.err;
  // A complete run writes nothing on the error stream and ends with 0.
  const Result complete = run_small({"--csv"});
  EXPECT_EQ(complete.status, 0);
  EXPECT_EQ(without_grid_notes(complete.err), "");
}

// Grids that cannot hold the molecule: each run ends with status 3, the error
// stream names what to enlarge, and no level it names keeps a certain label.
TEST_F(Program, AGridThatCannotHoldTheMoleculeIsNeverAPlainTable) {
  const struct {
    std::vector<std::string> args;
    std::string warning;
    std::size_t first_uncertain;  // levels from here on are marked
  } cases[] = {
      {{"--nr", "2"}, "more than 10 % of the density on the first and last radial points: 2 radial points", 1},
      {{"--nx", "2"}, "more than 20 % of the density on the first and last angular points: 2 angular points", 1},
      {{"--nx", "4"}, "from water's zero-point energy on this surface (4634.8 cm-1): this grid does not hold", 1},
      {{"--r-min", "1.3", "--r-max", "2.5"},
       "where a stretch along one distance reaches within 0.2 bohr of the ends",
       3},
      {{"--ceiling", "0.03", "--limit", "100"}, "from water's zero-point energy", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.front() + " " + c.args[1]);
    const Result r = run_small([&] {
      std::vector<std::string> a = c.args;
      a.push_back("--csv");
      return a;
    }());
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_NE(r.err.find(c.warning), std::string::npos) << r.err;
    const auto rows = csv_rows(r.out);
    ASSERT_GE(rows.size(), c.first_uncertain);
    for (std::size_t i = c.first_uncertain - 1; i < rows.size(); ++i)
      EXPECT_EQ(rows[i].at("uncertain"), "yes") << i + 1;
  }
}

// The memory estimate of the JSON bounds what the run takes: under an
// address-space limit just above it the run completes; under a smaller one it
// is refused before the work, with the estimate.
TEST_F(Program, TheMemoryEstimateBoundsTheRunAndARunBeyondALimitIsRefused) {
  if (wexla::test::kAddressSanitizer) GTEST_SKIP() << "AddressSanitizer cannot start under an address-space limit";
  const Result json = run({"--json", "--threads", "2"});
  ASSERT_EQ(json.status, 0) << json.err;
  const std::string key = "\"memory_estimate_bytes\": ";
  const std::size_t at = json.out.find(key);
  ASSERT_NE(at, std::string::npos);
  const double estimate = std::stod(json.out.substr(at + key.size()));
  EXPECT_GT(estimate, 1e9);  // 1 GB of kept vectors for both blocks

  testing::ChildSetup fits;
  fits.dir = path("");
  fits.args = {"--csv", "--threads", "2"};
  fits.address_space_limit = static_cast<long>(estimate * 1.02) + 2 * 8 * 1048576;  // and two stacks
  const Result within = testing::run_child(WEXLA3D_PROGRAM, fits);
  EXPECT_EQ(within.status, 0) << within.err;
  EXPECT_EQ(csv_rows(within.out).size(), 36u);

  testing::ChildSetup small = fits;
  small.address_space_limit = 300000000;
  const Result refused = testing::run_child(WEXLA3D_PROGRAM, small);
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(refused.err.rfind("wexla-3d: command line: the run may need ", 0), 0u) << refused.err;
  EXPECT_NE(refused.err.find("more than the address-space limit (ulimit -v), 300 MB: lower --limit"), std::string::npos)
      << refused.err;
}

TEST_F(Program, HelpAndVersionEndAtOnce) {
  const Result help = run({"--help", "--nr", "5"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("Usage: wexla-3d [options]"), std::string::npos);
  const Result version = run({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_NE(version.out.find("wexla-3d"), std::string::npos);
}

}  // namespace
}  // namespace wexla::app3d
