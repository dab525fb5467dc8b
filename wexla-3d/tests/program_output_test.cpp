// The writers of the table, CSV and JSON on a small table with awkward values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "common/line_sink.h"
#include "problem/check_convergence.h"
#include "problem/table.h"
#include "wexla-3d/export.h"
#include "wexla-3d/outputs.h"
#include "wexla-3d/table.h"

namespace wexla::app3d {
namespace {

using problem::LevelRow;
using problem::Table;

// A row of the J = 0 table.
LevelRow row(int number, double energy, double above, rovib::Block block, const assignment::Label& label, double bound,
             int copies, assignment::Geometry geometry, problem::EdgeWeights edge) {
  LevelRow r;
  r.number = number;
  // B2 gets index 1 and the other blocks index 0, the order in which small_table lists its runs:
  // A1 first, then B2.
  r.block = block == rovib::Block::b2 ? 1 : 0;
  r.key = {0, 1, block};
  r.energy_cm1 = energy;
  r.above_lowest_cm1 = above;
  r.symmetry = rovib::block_name(block);
  r.label = label;
  r.bound_cm1 = bound;
  r.copies = copies;
  r.geometry = geometry;
  r.edge = edge;
  return r;
}

problem::BlockRun block_run(rovib::Block block, int steps, int matvecs, bool converged, int unexplained) {
  problem::BlockRun r;
  r.block.key = {0, 1, block};
  // B2 takes seed 2 and the other blocks seed 1, the same pair that provenance() lists as its
  // seeds.
  r.block.seed = block == rovib::Block::b2 ? 2 : 1;
  r.steps = steps;
  r.matvecs = matvecs;
  r.converged = converged;
  r.unexplained = unexplained;
  return r;
}

// Fields not set here keep their defaults. The JSON test expects the version, the masses and the
// seeds as literal text, so a change here needs the same change there.
Provenance provenance() {
  Provenance p;
  p.version = "0.9.0";
  p.masses_amu = {1.00782503207, 15.99491461956, 1.00782503207};
  p.seeds = {1, 2};
  return p;
}

// The tests find these rows by position and compare many of their values as literal text. Row 1 is
// a plain ground level. Row 2 has an uncertain label, a bound of 1e-300 and an angle of 0.1 + 0.2,
// which is not exactly 0.3. Row 3 has a NaN bound, an infinite mean length, no second assignment
// and default edge weights.
Table small_table() {
  Table t;
  t.problem.grid.nr2 = t.problem.grid.basis.nr;
  t.limit_cm1 = 12000;
  assignment::Label ground{0, 0, 0, 0.9997, assignment::Quanta{1, 0, 0}, 0.0002};
  assignment::Label bend{0, 8, 0, 0.6405, assignment::Quanta{1, 5, 0}, 0.2753};
  // The reason is what makes this label uncertain. The ground label also carries second quanta but
  // no reason, and the tests expect it unmarked.
  bend.reasons = assignment::kReasonMixed;
  assignment::Label stretch{0, 0, 1, 0.99, std::nullopt, 0.0};
  t.rows = {
      row(1, 4634.766718781234, 0.0, rovib::Block::a1, ground, 8.6e-6, 6, {1.8039779976606258, 1.84, 104.4, 2.9},
          {1e-6, 2e-11}),
      row(2, 15850.050673, 11215.283954219, rovib::Block::a1, bend, 1e-300, 1, {1.81, 1.85, 0.1 + 0.2, 3.0},
          {0.25, 0.0}),
      row(3, 8390.598493, 3755.8317741, rovib::Block::b2, stretch, std::numeric_limits<double>::quiet_NaN(), 3,
          {1.83, std::numeric_limits<double>::infinity(), 104.0, 2.95}, {}),
  };
  // The B2 run is left unconverged, so the table has a step cap to report and the JSON a false
  // flag.
  t.runs = {block_run(rovib::Block::a1, 665, 665, true, 0), block_run(rovib::Block::b2, 20000, 40000, false, 2)};
  t.memory_estimate_bytes = 1.25e9;
  t.complete = false;
  // The quotes inside the second warning make the JSON writer escape them.
  t.warnings = {"B2 block stopped at the step cap", "a \"quoted\" word"};
  return t;
}

// Splits on commas and knows no quoting. It starts with one empty field and opens another at each
// comma, so empty fields survive, also at the end: "a,,b," gives "a", "", "b" and "".
std::vector<std::string> fields(const std::string& line) {
  std::vector<std::string> f(1);
  for (const char c : line) {
    if (c == ',') {
      f.emplace_back();
    } else {
      f.back() += c;
    }
  }
  return f;
}

TEST(Output, CsvRoundTripsEveryValue) {
  const Table t = small_table();
  StringSink out;
  write_csv(t, out);
  // One heading line and one line per row; the assertion also guards the indexing of out.lines
  // below.
  ASSERT_EQ(out.lines.size(), 1 + t.rows.size());
  EXPECT_EQ(out.lines[0],
            "number,energy_cm1,above_lowest_cm1,symmetry,v1,v2,v3,bound_cm1,copies,uncertain,weight,v1_2,v2_2,v3_2,"
            "weight2,uncertain_reason,mean_r1_bohr,mean_r_oh_bohr,mean_theta_deg,mean_r_hh_bohr");
  for (std::size_t i = 0; i < t.rows.size(); ++i) {
    const LevelRow& r = t.rows[i];
    const auto f = fields(out.lines[1 + i]);
    // Stops before f[19] is read if a column is missing. The count holds for a table without a
    // convergence check, which would add three more.
    ASSERT_EQ(f.size(), 20u) << out.lines[1 + i];
    EXPECT_EQ(std::stoi(f[0]), r.number);
    EXPECT_EQ(std::strtod(f[1].c_str(), nullptr), r.energy_cm1);  // the same double
    EXPECT_EQ(std::strtod(f[2].c_str(), nullptr), r.above_lowest_cm1);
    EXPECT_EQ(f[3], r.symmetry);
    EXPECT_EQ(f[4] + f[5] + f[6], std::to_string(r.label.v1) + std::to_string(r.label.v2) + std::to_string(r.label.v3));
    // The bound of 1e-300 is finite and must come back as the same double; the NaN of row 3 must
    // become an empty field, not a word.
    if (std::isfinite(r.bound_cm1)) {
      EXPECT_EQ(std::strtod(f[7].c_str(), nullptr), r.bound_cm1);
    } else {
      EXPECT_EQ(f[7], "");
    }
    EXPECT_EQ(std::stoi(f[8]), r.copies);
    EXPECT_EQ(f[9], r.label.uncertain() ? "yes" : "no");
    EXPECT_EQ(std::strtod(f[10].c_str(), nullptr), r.label.weight);
    if (r.label.second) {
      EXPECT_EQ(f[11] + f[12] + f[13], std::to_string(r.label.second->v1) + std::to_string(r.label.second->v2) +
                                           std::to_string(r.label.second->v3));
    } else {
      // The joined text is empty only if all three fields are.
      EXPECT_EQ(f[11] + f[12] + f[13], "");
    }
    EXPECT_EQ(std::strtod(f[14].c_str(), nullptr), r.label.weight2);
    // The order is that of the last four columns, f[16] to f[19]; f[15] between them and weight2
    // is the reason.
    const double geometry[4] = {r.geometry.r1_bohr, r.geometry.r_oh_bohr, r.geometry.theta_deg, r.geometry.r_hh_bohr};
    for (int g = 0; g < 4; ++g) {
      if (std::isfinite(geometry[g])) {
        EXPECT_EQ(std::strtod(f[16 + g].c_str(), nullptr), geometry[g]) << g;
      } else {
        EXPECT_EQ(f[16 + g], "") << g;
      }
    }
  }
  EXPECT_EQ(fields(out.lines[1])[15], "");
  EXPECT_EQ(fields(out.lines[2])[15], "mixed");
}

// The lines are joined with newlines so that an expected piece may span several of them, as the
// one with the memory estimate does.
TEST(Output, JsonIsStrictAndCarriesTheSameFields) {
  const Table t = small_table();
  StringSink out;
  write_json(t, provenance(), out);
  std::string text;
  for (const auto& l : out.lines) text += l + "\n";
  // The search covers the whole text, keys and messages included, so a warning added to
  // small_table must not contain these letters, not even inside a word.
  EXPECT_EQ(text.find("nan"), std::string::npos) << text;
  EXPECT_EQ(text.find("inf"), std::string::npos);
  EXPECT_NE(text.find("\"bound_cm1\": null"), std::string::npos);
  // The comma is part of the match: further digits after the last one would fail it.
  EXPECT_NE(text.find("\"energy_cm1\": 4634.766718781234,"), std::string::npos) << text;
  EXPECT_NE(text.find("\"bound_cm1\": 1e-300,"), std::string::npos);
  EXPECT_NE(text.find("\"v1\": 0, \"v2\": 8, \"v3\": 0,"), std::string::npos);
  // Shows the number format on the bend: 0.1 + 0.2 needs all 17 digits to come back as the same
  // double, while whole numbers keep a decimal, as in 3.0 and 0.0.
  EXPECT_NE(text.find("\"uncertain\": true, \"weight\": 0.6405, \"v1_2\": 1, \"v2_2\": 5, \"v3_2\": 0, \"weight2\": "
                      "0.2753, \"uncertain_reason\": \"mixed\", \"mean_r1_bohr\": 1.81, \"mean_r_oh_bohr\": 1.85, "
                      "\"mean_theta_deg\": 0.30000000000000004, \"mean_r_hh_bohr\": 3.0, \"edge_weight_radial\": 0.25, "
                      "\"edge_weight_angular\": 0.0}"),
            std::string::npos)
      << text;
  // The stretch has no second assignment and an infinite mean length, and both turn into null; the
  // missing reason stays an empty string.
  EXPECT_NE(text.find("\"v1_2\": null, \"v2_2\": null, \"v3_2\": null, \"weight2\": 0.0, \"uncertain_reason\": \"\", "
                      "\"mean_r1_bohr\": 1.83, \"mean_r_oh_bohr\": null,"),
            std::string::npos);
  // The provenance: version, constants, masses, the solver's settings.
  EXPECT_NE(text.find("\"program\": {\"name\": \"wexla-3d\", \"version\": \"0.9.0\"},"), std::string::npos);
  EXPECT_NE(text.find("\"masses_amu\": {\"H1\": 1.00782503207, \"O\": 15.99491461956, \"H2\": 1.00782503207}"),
            std::string::npos);
  EXPECT_NE(text.find("\"seeds\": [1, 2]"), std::string::npos);
  // What the run says about itself.
  EXPECT_NE(text.find("\"memory_estimate_bytes\": 1250000000,\n  \"complete\": false,\n"), std::string::npos);
  EXPECT_NE(text.find("\"warnings\": [\"B2 block stopped at the step cap\", \"a \\\"quoted\\\" word\"]\n}"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("{\"symmetry\": \"B2\", \"steps\": 20000, \"matvecs\": 40000, \"converged\": false"),
            std::string::npos);
  // Brackets balance and every object but the last of a list is followed by a comma.
  int depth = 0;
  // Counts +1 for an opening and -1 for a closing bracket. Brackets inside strings count too, so
  // texts in the table must hold balanced ones.
  for (const char c : text) depth += c == '{' || c == '[' ? 1 : c == '}' || c == ']' ? -1 : 0;
  EXPECT_EQ(depth, 0);
  // The first pattern is a comma before the closing bracket of a list, the second a missing comma
  // between two objects. Both include the writer's indentation and must follow it if it changes.
  EXPECT_EQ(text.find("},\n  ]"), std::string::npos);
  EXPECT_EQ(text.find("}\n    {"), std::string::npos);
}

TEST(Output, TableMarksUncertainLabelsAndUnconvergedBlocks) {
  const Table t = small_table();
  StringSink out;
  write_table(t, out);
  std::string text;
  for (const auto& l : out.lines) text += l + "\n";
  // Energies are rounded to six decimals here, unlike in the CSV: 11215.283954219 becomes
  // 11215.283954. The blanks are part of the match and fix the column widths.
  EXPECT_NE(text.find("     2      15850.050673        11215.283954  A1     0  8  0 ?"), std::string::npos) << text;
  EXPECT_NE(text.find("     1       4634.766719            0.000000  A1     0  0  0   "), std::string::npos);
  EXPECT_NE(text.find(" 3 levels (2 A1, 1 B2), 1 with an uncertain label"), std::string::npos);
  EXPECT_NE(text.find("B2 20000 steps, 40000 matrix-vector products (NOT converged: step cap reached)"),
            std::string::npos);
  // The mark follows the uncertain flag, and a certain label ends without trailing blanks.
  EXPECT_EQ(problem::label_text(t.rows[1].label), "0 8 0 ?");
  EXPECT_EQ(problem::label_text(t.rows[2].label), "0 0 1");
}

// A check in which level 2 moves too much and level 3 lost its partner on
// the enlarged angular grid.
TEST(Output, ConvergenceColumnsNameWhatMovesAndWhatHasNoPartner) {
  Table t = small_table();
  problem::ConvergenceCheck c;
  c.enlargements = rovib::enlargements(t.problem.grid);
  // One entry per level in row order, each with the changes for more radial points, more radial
  // range and more angular points. Level 2 passes the 0.01 cm-1 threshold with -0.0125 alone,
  // since 0.004 and 0.003 stay below it.
  c.changes = {{1e-4, -2e-4, 3e-5}, {0.004, 0.003, -0.0125}, {2e-3, 1e-3, std::nullopt}};
  // One flag per enlarged grid, not per level, though both number three here.
  c.converged = {true, true, true};
  t.convergence = c;

  StringSink table;
  write_table(t, table);
  std::string text;
  for (const auto& l : table.lines) text += l + "\n";
  EXPECT_NE(text.find("   d(nr)      radial points: --nr 26 -> 32, --nr-primitive 120 -> 148\n"), std::string::npos)
      << text;
  // The leading 6 is the copies column of level 1, followed by its three signed changes. In the
  // row of level 3, with 3 copies, a dash stands for the missing partner.
  EXPECT_NE(text.find("       6   +1.0e-04   -2.0e-04   +3.0e-05\n"), std::string::npos) << text;
  EXPECT_NE(text.find("       3   +2.0e-03   +1.0e-03          -\n"), std::string::npos) << text;
  // The size decides, not the sign: -0.0125 is the largest change and prints as 1.3e-02 with one
  // decimal.
  EXPECT_NE(text.find("\n convergence: the largest change is 1.3e-02 cm-1 (level 2, A1 0 8 0 ?, angular points); 1 "
                      "level moves by more than 0.01 cm-1\n"),
            std::string::npos)
      << text;

  StringSink csv;
  write_csv(t, csv);
  // The 20 usual columns and one for each of the three directions.
  EXPECT_EQ(fields(csv.lines[0]).size(), 23u);
  // The last 13 characters are the three change fields of level 3. The line ends in a comma
  // because the change without a partner is an empty field.
  EXPECT_EQ(csv.lines[3].substr(csv.lines[3].size() - 13), ",0.002,0.001,") << csv.lines[3];

  StringSink json;
  write_json(t, provenance(), json);
  std::string j;
  for (const auto& l : json.lines) j += l + "\n";
  EXPECT_NE(j.find("\"change_nr_cm1\": 0.002, \"change_range_cm1\": 0.001, \"change_nx_cm1\": null}"),
            std::string::npos)
      << j;
  EXPECT_NE(j.find("\"largest_change_cm1\": 0.0125, \"largest_level\": 2, \"largest_direction\": \"nx\","),
            std::string::npos);
  // Level 3 is not listed: a missing partner does not count as moving and gets a warning of its
  // own below.
  EXPECT_NE(j.find("\"levels_moving\": [2],"), std::string::npos);

  const std::vector<std::string> warnings = problem::convergence_warnings(t);
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_EQ(warnings[0],
            "level 2 (A1 0 8 0 ?, 15850.050673 cm-1) moves by more than 0.01 cm-1: -1.25e-02 (angular points) cm-1");
  EXPECT_EQ(warnings[1].rfind("level 3 (B2 0 0 1, 8390.598493 cm-1) has no partner on the enlarged grid (angular "
                              "points): its block has fewer levels there",
                              0),
            0u)
      << warnings[1];
  // An enlarged grid that reached the step cap is named first.
  t.convergence->converged[1] = false;
  const std::vector<std::string> capped = problem::convergence_warnings(t);
  // The capped grid adds one warning ahead of the two for levels 2 and 3.
  ASSERT_EQ(capped.size(), 3u);
  EXPECT_EQ(capped[0].rfind("the grid with more radial range ((1, 3.8) -> (0.8, 4.3) bohr at the same spacing: --nr 26 "
                            "-> 33, --nr-primitive 120 -> 150) reached the step cap in a block",
                            0),
            0u)
      << capped[0];
}

// The end column of each whitespace-separated word of a line.
std::vector<std::size_t> word_ends(const std::string& line) {
  std::vector<std::size_t> ends;
  for (std::size_t i = 0; i < line.size(); ++i) {
    // A word ends at a non-blank that is last in the line or has a blank after it. The stored
    // column is one past that character: "ab  c" gives 2 and 5.
    if (line[i] != ' ' && (i + 1 == line.size() || line[i + 1] == ' ')) ends.push_back(i + 1);
  }
  return ends;
}

// Quantum numbers of 100 and more, energies of a million cm-1 and beyond, a
// level number of six digits: the columns widen, every field stays apart
// from its neighbours and in line with the same field of every other row.
// The states file's uncertainty: the bound, or with a convergence check the
// larger of the bound and the level's largest change in size (a change in
// any direction, of either sign; a direction without a partner counts not).
TEST(Output, TheUncertaintyIsTheBoundOrTheLargestChange) {
  Table t = small_table();
  // Replaces the NaN, which would never compare equal in the vectors below.
  t.rows[2].bound_cm1 = 0.5;
  std::vector<double> got;
  for (const output::StateLevel& s : state_levels(t)) got.push_back(s.uncertainty_cm1);
  EXPECT_EQ(got, (std::vector<double>{8.6e-6, 1e-300, 0.5}));
  problem::ConvergenceCheck c;
  c.changes = {{1e-6, -2e-6, 3e-7}, {0.004, 0.003, -0.0125}, {2e-3, 1e-3, std::nullopt}};
  t.convergence = c;
  got.clear();
  for (const output::StateLevel& s : state_levels(t)) got.push_back(s.uncertainty_cm1);
  // Level 1 keeps its bound, as 8.6e-6 exceeds its largest change of 2e-6. Level 2 goes from
  // 1e-300 to 0.0125, the size of a negative change. Level 3 keeps 0.5 over 2e-3.
  EXPECT_EQ(got, (std::vector<double>{8.6e-6, 0.0125, 0.5}));
}

TEST(Output, TableColumnsNeverRunTogether) {
  Table t = small_table();
  t.rows[1].label = {100, 120, 1, 0.3, std::nullopt, 0.0};
  // The new label replaced the old one with its reason, so a reason is set again to get the "?" in
  // this row.
  t.rows[1].label.reasons = assignment::kReasonWeight;
  t.rows[1].energy_cm1 = 1.0e6;
  t.rows[1].above_lowest_cm1 = 123456789012.5;
  t.rows[2].label = {3, 100, 101, 0.9, std::nullopt, 0.0};
  t.rows[2].number = 123456;
  t.rows[2].copies = 12345678;
  StringSink out;
  write_table(t, out);
  // The rows: from the heading to the blank line.
  std::vector<std::string> rows;
  // The flag is updated last in the loop, so the heading itself is not collected, and the blank
  // line that ends the rows is tested first.
  bool in_rows = false;
  for (const std::string& l : out.lines) {
    if (in_rows && l.empty()) break;
    if (in_rows) rows.push_back(l);
    in_rows = in_rows || l.find("energy/cm-1") != std::string::npos;
  }
  ASSERT_EQ(rows.size(), 3u);
  // The ground level's row: number, energy, above, symmetry, v1 v2 v3,
  // bound, copies; the other two carry a "?" or not.
  const std::vector<std::size_t> ground = word_ends(rows[0]);
  ASSERT_EQ(ground.size(), 9u) << rows[0];
  const std::vector<std::size_t> uncertain = word_ends(rows[1]);
  ASSERT_EQ(uncertain.size(), 10u) << rows[1];
  // Equal end columns mean right-aligned fields in line, although this row has a six-digit number
  // and eight-digit copies.
  EXPECT_EQ(word_ends(rows[2]), ground) << rows[2];
  // Only the seven words up to v3 share their index in both rows; the "?" is the eighth word here
  // and shifts the bound and the copies by one.
  for (std::size_t w = 0; w < 7; ++w) EXPECT_EQ(uncertain[w], ground[w]) << rows[1];
  EXPECT_NE(rows[1].find(" 100 120   1 ?"), std::string::npos) << rows[1];
  EXPECT_NE(rows[2].find(" 123456 "), std::string::npos) << rows[2];
}

}  // namespace
}  // namespace wexla::app3d
