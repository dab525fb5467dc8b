// The built wexla-3d program's partition function (--partition,
// --partition-file) on a small grid: Q against the sum by hand over the
// states file's levels and degeneracies, the same numbers in the table, the
// JSON and the file, the warning of a Q the run cannot converge, and the
// refusals before any work.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "output/partition_file.h"
#include "tests/support/child.h"
#include "tests/support/files.h"
#include "tests/support/temp_folder.h"
#include "wexla-3d/tests/program_support.h"

namespace wexla::app3d {
namespace {

using Result = testing::Outcome;

const std::vector<std::string> kSmallGrid = {"--nr", "10", "--nr-primitive", "60", "--nx", "16", "--threads", "1"};
constexpr double kC2 = 1.438776877;  // cm K

Result run(const testing::TempFolder& folder, const std::vector<std::string>& extra) {
  return program_test::run_program(folder.dir(), program_test::on_grid(kSmallGrid, extra));
}

// The number after `key` in `text`, from `from` on.
double number_after(const std::string& text, const std::string& key, std::size_t from = 0) {
  const std::size_t at = text.find(key, from);
  EXPECT_NE(at, std::string::npos) << key;
  return at == std::string::npos ? NAN : std::stod(text.substr(at + key.size()));
}

// At 5 K the ground state's J = 0 .. 2 hold all of Q; at 296 K J = 2, the
// top J of the run, holds much of it: the warning names it and what to raise.
TEST(Partition, QIsTheSumOverTheLevelsFoundWithTheirDegeneracies) {
  const testing::TempFolder folder;
  const Result r = run(folder, {"--J", "0-2", "--limit", "2000", "--partition", "296,5", "--partition-file", "q.txt",
                                "--states", "levels.states", "--json"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The hand sum over the states file: energy above the ground, degeneracy.
  const auto hand = [&](double T) {
    double q = 0;
    for (const std::string& line : testing::lines_of(testing::read_file(folder.path("levels.states")))) {
      std::istringstream in(line);
      std::string id;
      double energy = 0, degeneracy = 0;
      in >> id >> energy >> degeneracy;
      q += degeneracy * std::exp(-kC2 * energy / T);
    }
    return q;
  };
  const std::vector<output::PartitionValue> file =
      output::read_partition_file(testing::read_file(folder.path("q.txt")));
  ASSERT_EQ(file.size(), 2u);
  const std::size_t values =
      r.out.find("\"partition_function\": {\"c2_cm_K\": 1.438776877, \"share_threshold\": 0.001");
  ASSERT_NE(values, std::string::npos) << r.out;
  for (const auto& [T, converged, at] : {std::tuple{5.0, true, 0}, std::tuple{296.0, false, 1}}) {
    SCOPED_TRACE(T);
    const std::size_t entry = r.out.find("{\"temperature_K\": " + std::string(T == 5.0 ? "5.0" : "296.0"), values);
    ASSERT_NE(entry, std::string::npos);
    const double q = number_after(r.out, "\"Q\": ", entry);
    // The states file's energies have 6 decimals.
    EXPECT_NEAR(q, hand(T), 1e-5 * q);
    EXPECT_EQ(file[at].temperature, T);  // ascending, whatever the order given
    EXPECT_NEAR(file[at].q, q, 5e-7);
    EXPECT_EQ(file[at].converged, converged);
    EXPECT_NE(r.out.find(std::string("\"converged\": ") + (converged ? "true" : "false"), entry), std::string::npos);
  }
  EXPECT_LT(file[0].q, 1.01);  // 5 K: the ground level and a hundredth of 1_01's nine states
  EXPECT_NE(r.err.find("Q(296 K) = "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("the levels of J = 2, the highest J of the run, give"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("(raise the top of --J)"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("Q(5 K)"), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("\"complete\": true"), std::string::npos);
  // The table's closing lines give the same Q.
  const Result table = run(folder, {"--J", "0-2", "--limit", "2000", "--partition", "5,296"});
  EXPECT_NE(table.out.find(" partition function Q(T) = sum of g_ns (2J + 1) exp(-c2 E / T) over the levels above"),
            std::string::npos)
      << table.out;
  EXPECT_NEAR(number_after(table.out, "   Q(296 K) = "), file[1].q, 5e-7);
  EXPECT_NE(table.out.find("), NOT converged"), std::string::npos);
  // A J left out of the list leaves all its levels out: said so.
  const Result gap = run(folder, {"--J", "1,2", "--limit", "500", "--partition", "5"});
  EXPECT_NE(gap.err.find("lacks the levels of J = 0"), std::string::npos) << gap.err;
}

TEST(Partition, BadTemperaturesAndRunsWithoutQAreRefusedBeforeAnyWork) {
  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"--partition", "296"}, "--partition needs --J: Q sums the rovibrational levels of every J from 0"},
      {{"--J", "0-1", "--partition", "0"},
       "--partition \"0\": \"0\" K, expected temperatures above 0 and at most 100000"},
      {{"--J", "0-1", "--partition", "296,-5"}, "--partition \"296,-5\": \"-5\" K, expected temperatures above 0"},
      {{"--J", "0-1", "--partition", "1e6"}, "--partition \"1e6\": \"1e6\" K, expected temperatures above 0"},
      {{"--J", "0-1", "--partition", "296,x"}, "--partition: \"x\" is not a finite number"},
      {{"--J", "0-1", "--partition", "296,"}, "--partition \"296,\": an empty item"},
      {{"--J", "0-1", "--partition", "296,296.0"}, "--partition \"296,296.0\": \"296.0\" K is given twice"},
      {{"--J", "0-1", "--partition-file", "q.txt"}, "--partition-file needs --partition"},
      {{"--J", "0-1", "--masses", "1.5,16,1.5", "--partition", "296"},
       "--partition: the nuclear spin weights of masses given by --masses are not known"},
      {{"--J", "0-1", "--partition", "296", "--partition-file", "q.txt", "--states", "q.txt"}, "q.txt"},
  };
  const testing::TempFolder folder;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const Result r = run(folder, c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
  }
  EXPECT_TRUE(testing::folder_contents(folder.dir()).empty());
}

}  // namespace
}  // namespace wexla::app3d
