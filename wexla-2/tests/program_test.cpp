// The built wexla-2 run as a user runs it: in a fresh folder, kl on standard
// input; exit status, standard output, error stream and report checked.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "report/writer.h"
#include "tests/support/child.h"
#include "wexla-2/prompt.h"
#include "wexla-2/tests/run_folder.h"

#ifndef WEXLA2_BINARY
#error "WEXLA2_BINARY must name the built wexla-2"
#endif

namespace wexla {
namespace {

// A status of -1 stands for a child ended by a signal, so a crash cannot pass for one of the
// expected exit codes 0, 1 and 2.
struct Result {
  int status = -1;
  std::string out, err;
  std::vector<std::string> report;
};

// Runs the built program inside the folder with the given text as its standard input, and reads
// the report back only after the child has ended.
Result run_program_in(const testing::SpectrumFolder& folder, const std::string& input) {
  testing::ChildSetup setup;
  setup.dir = folder.dir();
  setup.input = input;
  const testing::Outcome o = testing::run_child(WEXLA2_BINARY, setup);
  return {o.signalled ? -1 : o.status, o.out, o.err, folder.lines("wexla-2.out")};
}

TEST(Program, NormalRunWritesPromptAndReportAndNothingElse) {
  testing::SpectrumFolder folder;
  folder.write_records({{1, 0.02, 0.1, 0.5}, {2, 0.03, 0.2, 0.25}});
  const auto r = run_program_in(folder, "2\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, std::string(kPrompt) + "\n");
  EXPECT_EQ(r.err, "");  // no progress text when the error stream is not a terminal
  // The kl line, the completion line checked next, and one level line for each of the two
  // eigenvalues.
  ASSERT_EQ(r.report.size(), 4u);
  EXPECT_EQ(r.report[1], " kl,ierr=           2           0");
  for (std::size_t i = 2; i < 4; ++i) EXPECT_EQ(r.report[i].size(), 72u);
}

TEST(Program, BadInputEndsWithStatusAndAMessage) {
  const std::string one = testing::record_bytes({1, 0.1, 0.01, 1});
  const std::string two = testing::record_bytes({2, 0.2, 0.02, 2});
  struct Case {
    const char* what;
    std::string input;
    bool write_ck;  // otherwise "ck.dat" is missing
    std::string ck, err;
    int status;
    std::size_t report_lines;
  };
  // 4294967296 is 2^32, which would turn into kl = 0 if it were cut to 32 bits. The capacity case
  // puts a lone "x" in "ck.dat", so getting the message about kl shows that the check comes before
  // the records are read. A record takes 36 bytes, so the cut file holds 30 bytes of record 2,
  // which starts at byte 36.
  const Case cases[] = {
      {"empty input", "", true, one, "wexla-2: standard input: end of input before any number; expected kl", 2, 0},
      {"text", "steps\n", true, one, "wexla-2: standard input: read \"steps\", which is not a whole number", 2, 0},
      {"beyond 32 bits", "4294967296\n", true, one,
       "wexla-2: standard input: read \"4294967296\", which is outside the 32-bit range", 2, 0},
      {"above the capacity", "200000\n", true, "x",
       "wexla-2: standard input: kl = 200000 is above the capacity of 131072", 2, 0},
      {"step number out of range", "2\n", true, one + testing::record_bytes({0, 0.2, 0.02, 2}),
       "wexla-2: ck.dat: record 2: step number k = 0, expected 1 to 2 (kl); the first 2 records do not hold each "
       "step 1 to 2 once: step 2 is missing",
       2, 1},
      // A record removed from a good file, or repeated in place of the next one.
      {"record removed", "3\n", true,
       one + testing::record_bytes({3, 0.3, 0.03, 3}) + testing::record_bytes({4, 0.4, 0, 4}),
       "wexla-2: ck.dat: record 3: step number k = 4, expected 1 to 3 (kl); the first 3 records do not hold each "
       "step 1 to 3 once: step 2 is missing",
       2, 1},
      {"record repeated", "3\n", true, one + two + two,
       "wexla-2: ck.dat: the first 3 records do not hold each step 1 to 3 once: step 3 is missing, step 2 is "
       "repeated (records 2 and 3)",
       2, 1},
      {"file cut inside a record", "2\n", true, one + two.substr(0, 30), "wexla-2: ck.dat: record 2 at byte 36: ", 2,
       1},
      {"one record fewer", "2\n", true, one, "STOP  not enough data\n", 1, 1},
      {"missing ck.dat", "1\n", false, "", "STOP  not enough data\n", 1, 1},
  };
  // A fresh folder for each case keeps a "ck.dat" or report of an earlier case from being picked
  // up, which the missing-file case depends on.
  for (const auto& c : cases) {
    testing::SpectrumFolder folder;
    if (c.write_ck) folder.write_bytes("ck.dat", c.ck);
    const auto r = run_program_in(folder, c.input);
    EXPECT_EQ(r.status, c.status) << c.what;
    // rfind with position 0 matches only at the start, so the expected text is a prefix and the
    // rest of the message is free.
    EXPECT_EQ(r.err.rfind(c.err, 0), 0u) << c.what << ": " << r.err;
    // The first line break must also be the last character, which rules out a second line.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << c.what << ": one line expected: " << r.err;
    EXPECT_EQ(r.report.size(), c.report_lines) << c.what;
    // The prompt is written before kl is read, so it appears even when the input is empty.
    EXPECT_EQ(r.out, std::string(kPrompt) + "\n") << c.what;
  }
}

// Level lines that are not what they seem are named in one line each: values
// that are not numbers, numbers too wide for their field.
TEST(Program, SuspectLevelLinesAreNamedInOneLineEach) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    std::vector<LanczosRecord> records;
    std::string err;
  };
  // The NaN is beta of step 1, which couples steps 1 and 2, yet the expected count covers all
  // three levels. In the second case the eigenvalues are near 1e5 hartree in size, about 2.2e10
  // cm-1 after the conversion, while F20.12 leaves 7 places for the sign and whole digits.
  const Case cases[] = {
      {"a NaN coupling",
       {{1, 0.1, nan, 1}, {2, 0.2, 0.02, 2}, {3, 0.3, 0.0, 3}},
       "wexla-2: warning: 3 of 3 level lines of wexla-2.out hold an energy that is not a finite number, the first "
       "line 1 (nan); ck.dat may hold non-numbers\n"},
      {"alternating 1e5",
       {{1, 1e5, 1, 1}, {2, -1e5, 1, 1}, {3, 1e5, 1, 1}},
       "wexla-2: warning: 3 of 3 level lines of wexla-2.out hold a number too wide for its field, written as "
       "asterisks, the first level line 1 (an energy of 1e7 cm-1 or more, -1e6 or less, does not fit F20.12)\n"},
  };
  for (const Case& c : cases) {
    testing::SpectrumFolder folder;
    folder.write_records(c.records);
    const auto r = run_program_in(folder, "3\n");
    // Suspect levels are a warning and not a failure: the status stays 0 and the report still has
    // its two head lines and three level lines.
    EXPECT_EQ(r.status, 0) << c.what;
    EXPECT_EQ(r.report.size(), 5u) << c.what;
    EXPECT_EQ(r.err, c.err) << c.what;
  }
}

}  // namespace
}  // namespace wexla
