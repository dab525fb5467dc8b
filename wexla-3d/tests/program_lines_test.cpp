// The built wexla-3d program's line list (--J with a dipole) on a small grid,
// in a fresh folder per test: the files against each other and the states
// file; the same bytes for 1, 2 and 5 threads; the example library equal to
// --dipole charges bit for bit; broken libraries and bad options refused
// before any output is emptied; the states file beside --transitions; the
// selections.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "output/transitions_csv.h"
#include "output/transitions_file.h"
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

// A grid small enough for a quick run of J = 0 .. 2 with its lines.
const std::vector<std::string> kSmallGrid = {"--nr", "10",  "--nr-primitive", "60",   "--nx",      "16",
                                             "--J",  "0-2", "--limit",        "4300", "--threads", "1"};

class Lines : public ::testing::Test {
protected:
  Result run(const std::vector<std::string>& extra) const {
    return program_test::run_program(folder_.dir(), program_test::on_grid(kSmallGrid, extra));
  }
  std::string path(const std::string& name) const { return folder_.path(name); }
  std::map<std::string, std::string> contents() const { return testing::folder_contents(folder_.dir()); }

private:
  testing::TempFolder folder_;
};

std::vector<output::TransitionRecord> records(const std::string& text) {
  std::istringstream in(text);
  return output::read_transitions(in, "transitions");
}

// The states file's lines by id: its fields split on blanks.
std::map<long long, std::vector<std::string>> states_by_id(const std::string& text) {
  std::map<long long, std::vector<std::string>> out;
  for (const std::string& line : lines_of(text)) {
    std::istringstream words(line);
    std::vector<std::string> f;
    for (std::string w; words >> w;) f.push_back(w);
    if (!f.empty()) out[std::stoll(f[0])] = f;
  }
  return out;
}

const std::vector<std::string> kAll = {"--dipole",          "charges", "--transitions", "t.trans",
                                       "--transitions-csv", "t.csv",   "--temperature", "296",
                                       "--svg-absorption",  "a.svg",   "--states",      "s.states"};

// Every transition names levels of the states file, its wavenumber their
// difference, its A and order the file's; the CSV the same lines in the same
// order with both levels as the states file has them; the picture well-formed;
// J <= 2 cannot converge Q(296 K), and the run says so.
TEST_F(Lines, FilesAgreeWithEachOtherAndTheStatesFile) {
  const Result r = run(kAll);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("wexla-3d: Q(296 K) = "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("the highest J of the run"), std::string::npos) << r.err;
  const std::vector<output::TransitionRecord> t = records(read_file(path("t.trans")));
  const std::map<long long, std::vector<std::string>> states = states_by_id(read_file(path("s.states")));
  const std::vector<Row> csv = csv_rows(read_file(path("t.csv")));
  ASSERT_GT(t.size(), 50u);
  ASSERT_EQ(csv.size(), t.size());
  EXPECT_EQ(lines_of(read_file(path("t.csv")))[0], output::kTransitionsCsvHeader);
  EXPECT_TRUE(std::is_sorted(t.begin(), t.end(), output::transition_before));
  for (std::size_t i = 0; i < t.size(); ++i) {
    SCOPED_TRACE("line " + std::to_string(i + 1));
    ASSERT_EQ(states.count(t[i].upper), 1u);
    ASSERT_EQ(states.count(t[i].lower), 1u);
    const std::vector<std::string>&up = states.at(t[i].upper), &lo = states.at(t[i].lower);
    const double e_up = std::stod(up[1]), e_lo = std::stod(lo[1]);
    EXPECT_NEAR(t[i].wavenumber, e_up - e_lo, 1.5e-6);
    const Row& c = csv[i];
    EXPECT_EQ(std::stoll(c.at("upper_id")), t[i].upper);
    EXPECT_EQ(std::stoll(c.at("lower_id")), t[i].lower);
    // The states file's J, parity, symmetry, v1 v2 v3, Ka, Kc (fields 3 .. 10).
    const std::vector<std::string> keys_up = {"J_up",  "parity_up", "symmetry_up", "v1_up",
                                              "v2_up", "v3_up",     "Ka_up",       "Kc_up"};
    const std::vector<std::string> keys_lo = {"J_lo",  "parity_lo", "symmetry_lo", "v1_lo",
                                              "v2_lo", "v3_lo",     "Ka_lo",       "Kc_lo"};
    for (std::size_t k = 0; k < keys_up.size(); ++k) {
      EXPECT_EQ(c.at(keys_up[k]), up[3 + k]);
      EXPECT_EQ(c.at(keys_lo[k]), lo[3 + k]);
    }
    EXPECT_NEAR(std::stod(c.at("E_up_cm1")), e_up, 5e-7);
    EXPECT_NEAR(std::stod(c.at("E_lo_cm1")), e_lo, 5e-7);
    const double nu = std::stod(c.at("wavenumber_cm1")), A = std::stod(c.at("A_s1"));
    EXPECT_EQ(output::transition_line({t[i].upper, t[i].lower, A, nu}),
              output::transition_line(t[i]));  // the file's fields are the CSV's rounded
    EXPECT_EQ(nu, std::stod(c.at("E_up_cm1")) - std::stod(c.at("E_lo_cm1")));
    EXPECT_GT(std::stod(c.at("S_D2")), 0.0);
    EXPECT_GT(std::stod(c.at("intensity_cm_per_molecule")), 0.0);
    EXPECT_NE(c.at("spin_up"), "-");
    EXPECT_EQ(c.at("spin_up"), c.at("spin_lo"));
  }
  const std::string svg = read_file(path("a.svg"));
  EXPECT_EQ(testing::xml_fault(svg), "");
  EXPECT_NE(svg.find("(000)-(000)"), std::string::npos);
}

TEST_F(Lines, ThreadsChangeNoByte) {
  std::map<std::string, std::string> first;
  for (const char* threads : {"1", "2", "5"}) {
    SCOPED_TRACE(std::string(threads) + " threads");
    std::vector<std::string> args = kAll;
    args.insert(args.end(), {"--threads", threads, "--csv"});
    const Result r = run(args);
    ASSERT_EQ(r.status, 0) << r.err;
    std::map<std::string, std::string> now = contents();
    now["stdout"] = r.out;
    now["stderr"] = r.err;
    if (first.empty()) {
      first = now;
    } else {
      for (const auto& [name, bytes] : first) EXPECT_TRUE(now[name] == bytes) << name << " differs";
    }
  }
  EXPECT_EQ(first.size(), 6u);  // four files, the states file, the streams
}

// The example library (the charge model written as a user would) gives the
// same bits as the built-in model: every byte of every output.
TEST_F(Lines, TheExampleLibraryIsTheChargeModelBitForBit) {
  const Result charges = run(kAll);
  ASSERT_EQ(charges.status, 0) << charges.err;
  const std::map<std::string, std::string> built_in = contents();
  std::vector<std::string> args = kAll;
  args[1] = DIPOLE_EXAMPLE_LIBRARY;
  args[0] = "--dipole-library";
  const Result library = run(args);
  ASSERT_EQ(library.status, 0) << library.err;
  EXPECT_EQ(library.out, charges.out);
  EXPECT_EQ(library.err, charges.err);
  const std::map<std::string, std::string> from_library = contents();
  for (const auto& [name, bytes] : built_in) EXPECT_TRUE(from_library.at(name) == bytes) << name << " differs";
  EXPECT_EQ(built_in.size(), 4u);
}

// A library that cannot be used ends the run with one line naming it and the
// fault, status 2, before the work and before any output is emptied.
TEST_F(Lines, BrokenLibrariesAreRefusedBeforeAnyOutputIsEmptied) {
  for (const char* name : {"t.trans", "t.csv", "a.svg", "s.states"}) testing::write_file(path(name), "earlier\n");
  testing::write_file(path("text.so"), "not a library\n");
  const std::map<std::string, std::string> before = contents();
  struct Case {
    std::string library;
    std::string says;
  };
  const Case cases[] = {
      {path("missing.so"), "cannot be loaded as a shared library"},
      {path("text.so"), "cannot be loaded as a shared library"},
      {DIPOLE_NO_FUNCTION_LIBRARY, "has no function wexla_dipole_surface"},
      {DIPOLE_ERROR_CODE_LIBRARY, "wexla_dipole_surface returned 7 for"},
      {DIPOLE_NOT_FINITE_LIBRARY, "component of nan at r1 = "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.library);
    std::vector<std::string> args = kAll;
    args[0] = "--dipole-library";
    args[1] = c.library;
    const Result r = run(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(lines_of(r.err).size(), 1u) << r.err;
    EXPECT_EQ(r.err.rfind("wexla-3d: " + c.library + ": ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_TRUE(contents() == before);
  }
}

TEST_F(Lines, BadOptionsAreRefusedBeforeAnyWork) {
  struct Case {
    std::vector<std::string> args;
    std::string says;
  };
  const std::vector<Case> cases = {
      {{"--dipole", "charge", "--transitions", "t"}, "--dipole: \"charge\", expected charges"},
      {{"--J", "0", "--dipole", "charges", "--transitions", "t"},
       "--dipole with --J 0: no line joins two J = 0 levels (list a J above 0 too)"},
      {{"--dipole", "charges", "--dipole-library", "x.so", "--transitions", "t"},
       "--dipole and --dipole-library both name a dipole surface: expected one"},
      {{"--transitions", "t"}, "--transitions needs a dipole surface: --dipole charges or --dipole-library FILE"},
      {{"--dipole", "charges"},
       "--dipole needs an output of the line list: --transitions, --transitions-csv or --svg-absorption"},
      {{"--dipole", "charges", "--transitions", "t", "--intensity-min", "1e-25"},
       "--intensity-min needs --temperature: intensities are at a temperature"},
      {{"--dipole", "charges", "--svg-absorption", "a.svg"},
       "--svg-absorption needs --temperature: it draws intensities"},
      {{"--dipole", "charges", "--transitions", "t", "--temperature", "0"},
       "--temperature: \"0\", expected a temperature above 0 K"},
      {{"--dipole", "charges", "--transitions", "t", "--lower-limit", "-1"},
       "--lower-limit: \"-1\", expected an energy of at least 0 cm-1"},
      {{"--dipole", "charges", "--transitions", "t", "--wavenumber-range", "500-100"},
       "--wavenumber-range \"500-100\": the range is empty, expected A-B in cm-1 with 0 <= A < B"},
      {{"--dipole", "charges", "--transitions", "t", "--wavenumber-range", "100-100"}, "the range is empty"},
      {{"--dipole", "charges", "--transitions", "t", "--wavenumber-range", "100"},
       "--wavenumber-range \"100\", expected A-B in cm-1 with 0 <= A < B"},
      {{"--dipole", "charges", "--transitions", "t", "--wavenumber-range", "a-b"},
       "--wavenumber-range: \"a\" is not a finite number"},
      {{"--dipole", "charges", "--transitions", "t", "--masses", "1.5,16,1.5", "--temperature", "296"},
       "--temperature: the nuclear spin weights of"},
      {{"--dipole", "charges", "--transitions", "t.states"}, "one file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    const Result r = run(c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(lines_of(r.err).size(), 1u) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_TRUE(contents().empty());
  }
  // Without --J: the J = 0 run has no lines.
  const Result r =
      program_test::run_program(path(""), {"--nr", "10", "--nx", "16", "--dipole", "charges", "--transitions", "t"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("--dipole needs --J: the lines join rotational levels"), std::string::npos) << r.err;
}

// Without --states the states file is written beside the transitions file,
// the one --states would give; the two are moved into place together.
TEST_F(Lines, TheStatesFileIsWrittenBesideTheTransitions) {
  std::filesystem::create_directory(path("out"));
  const Result beside = run({"--dipole", "charges", "--transitions", "out/h2o.trans"});
  ASSERT_EQ(beside.status, 0) << beside.err;
  const Result named = run({"--dipole", "charges", "--transitions", "t.trans", "--states", "s.states"});
  ASSERT_EQ(named.status, 0) << named.err;
  EXPECT_EQ(read_file(path("out/h2o.states")), read_file(path("s.states")));
  EXPECT_EQ(read_file(path("out/h2o.trans")), read_file(path("t.trans")));
  const Result bare = run({"--dipole", "charges", "--transitions", "out/lines"});
  ASSERT_EQ(bare.status, 0) << bare.err;
  EXPECT_EQ(read_file(path("out/lines.states")), read_file(path("s.states")));
}

// The selections keep exactly the lines of the whole list that pass them.
TEST_F(Lines, SelectionsKeepOnlyTheirLines) {
  ASSERT_EQ(run({"--dipole", "charges", "--transitions-csv", "all.csv", "--temperature", "296"}).status, 0);
  const Result r = run({"--dipole", "charges", "--transitions-csv", "some.csv", "--temperature", "296", "--lower-limit",
                        "1700", "--wavenumber-range", "20-1700", "--intensity-min", "1e-22"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<Row> all = csv_rows(read_file(path("all.csv"))), some = csv_rows(read_file(path("some.csv")));
  std::map<std::pair<std::string, std::string>, const Row*> by_ids;
  std::size_t expected = 0;
  for (const Row& row : all) {
    by_ids[{row.at("upper_id"), row.at("lower_id")}] = &row;
    const double lo = std::stod(row.at("E_lo_cm1")), nu = std::stod(row.at("wavenumber_cm1"));
    if (lo <= 1700 && nu >= 20 && nu <= 1700 && std::stod(row.at("intensity_cm_per_molecule")) >= 1e-22) ++expected;
  }
  EXPECT_GT(expected, 10u);
  EXPECT_LT(expected, all.size() / 2);
  EXPECT_EQ(some.size(), expected);
  for (const Row& row : some) {
    const auto at = by_ids.find({row.at("upper_id"), row.at("lower_id")});
    ASSERT_NE(at, by_ids.end());
    EXPECT_NEAR(std::stod(row.at("S_D2")), std::stod(at->second->at("S_D2")),
                1e-12 * std::stod(at->second->at("S_D2")));
  }
}

}  // namespace
}  // namespace wexla::app3d
