// The built wexla-3d program with the molecule's options (--isotopologue,
// --masses) on small grids: water named or given by its masses prints the
// bytes of the plain run; the other molecules name themselves and find their
// fundamentals; bad names and masses are refused before any work.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/child.h"
#include "tests/support/files.h"
#include "tests/support/temp_folder.h"
#include "wexla-3d/tests/program_support.h"

namespace wexla::app3d {
namespace {

using program_test::csv_rows;
using testing::lines_of;
using Result = testing::Outcome;

constexpr const char* kWaterMasses = "1.00782503207,15.99491461956,1.00782503207";

// A small grid of a quick run.
const std::vector<std::string> kSmall = {"--nr", "10", "--nr-primitive", "60", "--nx", "16", "--threads", "1"};

Result run(const testing::TempFolder& folder, std::vector<std::string> args) {
  return program_test::run_program(folder.dir(), std::move(args));
}

std::vector<std::string> with_small(std::vector<std::string> extra) {
  std::vector<std::string> args = kSmall;
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}

TEST(Isotopologue, WaterNamedOrThroughItsMassesPrintsThePlainRunsBytes) {
  const testing::TempFolder folder;
  for (const std::vector<std::string>& format :
       {std::vector<std::string>{"--limit", "6000"}, std::vector<std::string>{"--json", "--limit", "3000"},
        std::vector<std::string>{"--csv", "--limit", "0"}}) {
    const Result plain = run(folder, with_small(format));
    ASSERT_EQ(plain.status, 0) << plain.err;
    for (const std::vector<std::string>& molecule :
         {std::vector<std::string>{"--masses", kWaterMasses}, std::vector<std::string>{"--isotopologue", "H2O"}}) {
      std::vector<std::string> args = format;
      args.insert(args.end(), molecule.begin(), molecule.end());
      const Result r = run(folder, with_small(args));
      SCOPED_TRACE(molecule[0] + " " + format[0]);
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(r.out, plain.out);
      EXPECT_EQ(r.err, plain.err);
    }
  }
}

// Each molecule's lowest levels on a small grid: its name, masses, group and
// spin weights in the heading and the JSON, the CSV header of water, the
// symmetry of its group, the fundamentals labelled and within 10 cm-1 of the
// observed band origins (the converged surface lands within about 1 cm-1; the
// small grid costs up to 8).
TEST(Isotopologue, EachMoleculeNamesItselfAndFindsItsFundamentals) {
  struct Case {
    std::vector<std::string> molecule;
    std::string heading;                // the molecule's line of the table
    std::string json;                   // its JSON line
    std::vector<std::string> symmetry;  // of the bend, v1 and v3 fundamentals
    double bend, v1, v3;                // observed band origins, cm-1
  };
  const std::vector<Case> cases = {
      {{"--isotopologue", "D2O"},
       " molecule: D2O, masses 2.01410177812, 15.99491461956, 2.01410177812 u (atom 1, O, atom 3), symmetry group "
       "C2v(M), nuclear spin weights even 6, odd 3 under the exchange",
       "  \"molecule\": {\"name\": \"D2O\", \"symmetry_group\": \"C2v(M)\", \"exchange_symmetry\": true, "
       "\"spin_weights\": {\"even\": 6, \"odd\": 3}},",
       {"A1", "A1", "B2"},
       1178.4,
       2671.6,
       2787.7},
      {{"--isotopologue", "HDO", "--nr2", "11"},
       " molecule: HDO, masses 2.01410177812, 15.99491461956, 1.00782503207 u (atom 1, O, atom 3), symmetry group "
       "Cs(M), nuclear spin weights 6 for every level",
       "  \"molecule\": {\"name\": \"HDO\", \"symmetry_group\": \"Cs(M)\", \"exchange_symmetry\": false, "
       "\"spin_weights\": {\"every_level\": 6}},",
       {"A'", "A'", "A'"},
       1403.5,
       2723.7,
       3707.5},
      {{"--masses", "1.00782503207,17.99915961286,1.00782503207"},
       " molecule: H2-18O, masses 1.00782503207, 17.99915961286, 1.00782503207 u (atom 1, O, atom 3), symmetry group "
       "C2v(M), nuclear spin weights even 1, odd 3 under the exchange",
       "  \"molecule\": {\"name\": \"H2-18O\", \"symmetry_group\": \"C2v(M)\", \"exchange_symmetry\": true, "
       "\"spin_weights\": {\"even\": 1, \"odd\": 3}},",
       {"A1", "A1", "B2"},
       1588.3,
       3649.7,
       3741.6},
  };
  const testing::TempFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.molecule[1]);
    std::vector<std::string> args = c.molecule;
    args.insert(args.end(), {"--limit", "4000"});
    const Result table = run(folder, with_small(args));
    EXPECT_EQ(table.status, 0) << table.err;
    EXPECT_NE(table.out.find("\n" + c.heading + "\n"), std::string::npos) << table.out;
    args.push_back("--json");
    const Result json = run(folder, with_small(args));
    EXPECT_NE(json.out.find("\n" + c.json + "\n"), std::string::npos) << json.out;
    args.back() = "--csv";
    const Result csv = run(folder, with_small(args));
    EXPECT_EQ(lines_of(csv.out).at(0), lines_of(run(folder, with_small({"--csv", "--limit", "0"})).out).at(0));
    const auto rows = csv_rows(csv.out);
    const struct {
      const char* label;
      double observed;
    } fundamentals[] = {{"0 1 0", c.bend}, {"1 0 0", c.v1}, {"0 0 1", c.v3}};
    for (std::size_t f = 0; f < 3; ++f) {
      bool found = false;
      for (const auto& r : rows) {
        if (r.at("v1") + " " + r.at("v2") + " " + r.at("v3") != fundamentals[f].label) continue;
        found = true;
        EXPECT_EQ(r.at("symmetry"), c.symmetry[f]) << fundamentals[f].label;
        EXPECT_NEAR(std::stod(r.at("above_lowest_cm1")), fundamentals[f].observed, 10.0) << fundamentals[f].label;
      }
      EXPECT_TRUE(found) << fundamentals[f].label << " in\n" << csv.out;
    }
  }
}

// HDO's convergence check enlarges R2's grid beside R1's and matches the
// levels of its one block.
TEST(Isotopologue, TheConvergenceCheckOfHdoEnlargesBothDistances) {
  const testing::TempFolder folder;
  const Result r =
      run(folder, with_small({"--isotopologue", "HDO", "--nr2", "11", "--limit", "3000", "--check-convergence"}));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("   d(nr)      radial points: --nr1 10 -> 16, --nr-primitive 60 -> 96, --nr2 11 -> 17\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("   d(nx)      angular points: --nx 16 -> 24\n"), std::string::npos) << r.out;
  // Every level has its partner on each enlarged grid: no "-" in the rows.
  bool rows = false;
  for (const std::string& line : lines_of(r.out)) {
    if (line.find("  A'  ") == std::string::npos) continue;
    rows = true;
    EXPECT_EQ(line.find(" - "), std::string::npos) << line;
    EXPECT_EQ(line.back() == '-', false) << line;
  }
  EXPECT_TRUE(rows) << r.out;
  EXPECT_NE(r.out.find(" convergence: the largest change is "), std::string::npos) << r.out;
}

// The rotational run of each molecule (--J): water named or by its masses
// prints the plain run's bytes; D2O's spin follows its deuterons (even
// levels ortho, weight 6; odd para, 3), HDO has no exchange symmetry (A' or
// A'' from the parity, no spin, weight 6 for every level), a symmetric
// molecule given by its masses has the four C2v(M) symmetries but neither
// its isomers nor its weights are known. The states file's degeneracy is the
// weight times 2J + 1 ("?" when not known), and the ladders' legend states
// the molecule's weights, whichever levels the run found (D2O's ground level
// alone is ortho: the legend still gives para's 3).
TEST(Isotopologue, RotationalLevelsCarryTheirMoleculesSymmetryAndWeights) {
  const testing::TempFolder folder;
  const std::vector<std::string> rotation = {"--J", "0-2", "--limit", "200"};
  const Result plain = run(folder, with_small(rotation));
  ASSERT_EQ(plain.status, 0) << plain.err;
  for (const char* masses : {kWaterMasses, "H2O"}) {
    std::vector<std::string> args = rotation;
    args.insert(args.end(), {std::string(masses) == "H2O" ? "--isotopologue" : "--masses", masses});
    const Result r = run(folder, with_small(args));
    EXPECT_EQ(r.out, plain.out) << masses;
    EXPECT_EQ(r.err, plain.err) << masses;
  }

  struct Case {
    std::vector<std::string> molecule;        // the options that choose it, and the run's own
    std::string heading;                      // the molecule's line of the table
    std::map<std::string, std::string> spin;  // symmetry -> spin (CSV)
    std::map<std::string, int> weight;        // symmetry -> nuclear spin weight (0: "?")
    std::vector<std::string> legend;          // of the ladders
  };
  const std::string d2o_heading =
      " molecule: D2O, masses 2.01410177812, 15.99491461956, 2.01410177812 u (atom 1, O, atom 3), symmetry group "
      "C2v(M), nuclear spin weights even 6, odd 3 under the exchange";
  const std::vector<std::string> d2o_legend = {">ortho (nuclear spin weight 6)<", ">para (nuclear spin weight 3)<"};
  const std::vector<Case> cases = {
      {{"--isotopologue", "D2O"},
       d2o_heading,
       {{"A1", "ortho"}, {"A2", "ortho"}, {"B1", "para"}, {"B2", "para"}},
       {{"A1", 6}, {"A2", 6}, {"B1", 3}, {"B2", 3}},
       d2o_legend},
      {{"--isotopologue", "D2O", "--J", "0", "--limit", "0"}, d2o_heading, {{"A1", "ortho"}}, {{"A1", 6}}, d2o_legend},
      {{"--isotopologue", "HDO"},
       " molecule: HDO, masses 2.01410177812, 15.99491461956, 1.00782503207 u (atom 1, O, atom 3), symmetry group "
       "Cs(M), nuclear spin weights 6 for every level",
       {{"A'", "-"}, {"A''", "-"}},
       {{"A'", 6}, {"A''", 6}},
       {">no ortho or para: no exchange symmetry, nuclear spin weight 6 for every level<"}},
      {{"--masses", "1.5,16,1.5"},
       " molecule: custom, masses 1.5, 16.0, 1.5 u (atom 1, O, atom 3), symmetry group C2v(M), nuclear spin weights "
       "not known",
       {{"A1", "?"}, {"A2", "?"}, {"B1", "?"}, {"B2", "?"}},
       {{"A1", 0}, {"A2", 0}, {"B1", 0}, {"B2", 0}},
       {">even under the exchange (nuclear spin weight not known)<",
        ">odd under the exchange (nuclear spin weight not known)<"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.molecule[1] + (c.molecule.size() > 2 ? " " + c.molecule[2] + " " + c.molecule[3] : ""));
    std::vector<std::string> args = c.molecule.size() > 2 ? std::vector<std::string>{} : rotation;
    args.insert(args.end(), c.molecule.begin(), c.molecule.end());
    args.insert(args.end(), {"--states", "levels.states", "--svg-ladders", "ladders.svg"});
    const Result table = run(folder, with_small(args));
    EXPECT_EQ(table.status, 0) << table.err;
    EXPECT_NE(table.out.find("\n" + c.heading + "\n"), std::string::npos) << table.out;
    const std::string ladders = testing::read_file(folder.path("ladders.svg"));
    for (const std::string& key : c.legend) EXPECT_NE(ladders.find(key), std::string::npos) << key;
    args.push_back("--csv");
    const Result csv = run(folder, with_small(args));
    const auto rows = csv_rows(csv.out);
    ASSERT_GE(rows.size(), c.molecule.size() > 2 ? 1u : 9u) << csv.out;  // J = 0 to 2 of the ground state at least
    std::map<std::string, int> seen;
    for (const auto& r : rows) {
      // Parity + or - is the symmetry's for HDO; D2O's exchange class decides the spin.
      if (c.molecule[1] == "HDO") {
        EXPECT_EQ(r.at("symmetry"), r.at("parity") == "+" ? "A'" : "A''");
      }
      ASSERT_TRUE(c.spin.count(r.at("symmetry"))) << r.at("symmetry");
      EXPECT_EQ(r.at("spin"), c.spin.at(r.at("symmetry")));
      ++seen[r.at("symmetry")];
    }
    EXPECT_EQ(seen.size(), c.spin.size());
    // The states file: degeneracy = weight (2J + 1), symmetry in its column.
    const std::vector<std::string> states = lines_of(testing::read_file(folder.path("levels.states")));
    EXPECT_EQ(states.size(), rows.size());
    for (const std::string& line : states) {
      std::istringstream in(line);
      std::string id, energy, degeneracy, symmetry, parity;
      int j = 0;
      in >> id >> energy >> degeneracy >> j >> parity >> symmetry;
      ASSERT_TRUE(c.weight.count(symmetry)) << line;
      const int weight = c.weight.at(symmetry);
      EXPECT_EQ(degeneracy, weight > 0 ? std::to_string(weight * (2 * j + 1)) : "?") << line;
    }
  }
}

// Masses at the ends of the accepted ranges, symmetric and not, at J = 0 and
// with --J: the grids build and the run ends normally or names what to
// enlarge (status 3), never with the eigensolver's STOP.
TEST(Isotopologue, MassesAtTheEndsOfTheirRangesRun) {
  const testing::TempFolder folder;
  for (const char* masses : {"0.1,1000,0.1", "10,1,10", "0.1,1,10", "10,1000,0.1"}) {
    for (const std::vector<std::string>& rotation :
         {std::vector<std::string>{}, std::vector<std::string>{"--J", "1"}}) {
      SCOPED_TRACE(std::string(masses) + (rotation.empty() ? "" : " --J 1"));
      std::vector<std::string> args = {"--masses", masses, "--limit", "1000"};
      args.insert(args.end(), rotation.begin(), rotation.end());
      const Result r = run(folder, with_small(args));
      EXPECT_TRUE(r.status == 0 || r.status == 3) << r.status << r.err;
      EXPECT_EQ(r.err.find("STOP"), std::string::npos) << r.err;
      EXPECT_NE(r.out.find(" molecule: custom, masses "), std::string::npos) << r.out;
    }
  }
}

TEST(Isotopologue, BadNamesAndMassesAreRefusedBeforeAnyWork) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const std::string three = "expected three masses in u separated by commas";
  const std::vector<Case> cases = {
      {{"--isotopologue", "d2o"},
       "--isotopologue: \"d2o\", expected one of H2O, D2O, HDO, H2-17O, H2-18O, D2-18O, HD-18O"},
      {{"--isotopologue", ""}, "--isotopologue"},
      {{"--masses", "0,15.99491461956,1.00782503207"}, "--masses: \"0\" (mass 1 of 3), expected a mass above 0 u"},
      {{"--masses", "2,16,-1"}, "--masses: \"-1\" (mass 3 of 3), expected a mass above 0 u"},
      {{"--masses", "2,sixteen,1"}, "--masses: \"sixteen\" is not a finite number"},
      {{"--masses", "2,nan,1"}, "--masses: \"nan\" is not a finite number"},
      {{"--masses", "2,16,inf"}, "--masses: \"inf\" is not a finite number"},
      {{"--masses", "2,,1"}, "--masses: \"\" is not a finite number"},
      {{"--masses", "2,16"}, "--masses: \"2,16\", " + three},
      {{"--masses", "2,16,1,1"}, "--masses: \"2,16,1,1\", " + three},
      {{"--masses", "2;16;1"}, "--masses: \"2;16;1\", " + three},
      // Masses the grids cannot take (beyond them the grid's eigensolver
      // stopped, or the default radial range was blamed), each named with its range.
      {{"--masses", "0.099,16,1"}, "--masses: \"0.099\" (mass 1 of 3, atom 1), expected an end mass from 0.1 to 10 u"},
      {{"--masses", "1,16,10.01"}, "--masses: \"10.01\" (mass 3 of 3, atom 3), expected an end mass from 0.1 to 10 u"},
      {{"--masses", "1,0.99,1"},
       "--masses: \"0.99\" (mass 2 of 3, the central atom), expected the central mass from 1"},
      {{"--masses", "1,1001,1"}, "--masses: \"1001\" (mass 2 of 3, the central atom), expected the central mass"},
      {{"--masses", "1e10,16,1e10"}, "--masses: \"1e10\" (mass 1 of 3, atom 1), expected an end mass from 0.1 to 10"},
      {{"--masses", "0.01,16,0.01"}, "--masses: \"0.01\" (mass 1 of 3, atom 1), expected an end mass from 0.1 to 10"},
      {{"--isotopologue", "HDO", "--masses", kWaterMasses}, "--isotopologue and --masses both choose the molecule"},
      {{"--isotopologue", "D2O", "--nr1", "12"}, "--nr1: D2O has equal end masses and one radial grid"},
      {{"--nr2", "12"}, "--nr2: H2O has equal end masses"},
      {{"--isotopologue", "HDO", "--nr2", "1"}, "--nr2: \"1\", expected a radial grid size from 2 to"},
      {{"--isotopologue", "HDO", "--nr2", "50", "--nr-primitive", "40"}, "--nr-primitive 40 is below --nr2 50"},
      {{"--isotopologue", "HDO", "--svg-wavefunction", "2"}, "--svg-wavefunction is for a molecule with equal end"},
  };
  const testing::TempFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    const Result r = run(folder, c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
  }
}

}  // namespace
}  // namespace wexla::app3d
