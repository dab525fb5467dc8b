/*
 * Checks that the reader accepts the number forms of the report and refuses damaged input with a
 * message naming the place. The helpers build report text from the formatting functions of
 * common/format.h, and the cases then cut, swap or alter that text. fatal_line() runs a call that
 * must end the program and gives back its message, which the tests compare in part. The last test
 * reads devices and a folder through read_report(), where a reader without limits would not come
 * to an end.
 */
#include "report/reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "common/format.h"
#include "tests/support/fatal_line.h"
#include "tests/support/temp_folder.h"

namespace wexla {
namespace {

using testing::fatal_line;

// One level line without its break, in the widths 7, 20 and three times 15, 72 columns in all. The
// break is left to the caller, so that cases can omit it or put text before it.
std::string level_line(int i, double e, double z1, double z2, double z3) {
  return int_field(i, 7) + fixed_field(e, 20, 12) + exp_field(z1, 15, 6) + exp_field(z2, 15, 6) + exp_field(z3, 15, 6);
}

// Both header lines with their breaks. The same kl goes into both, so a case where they differ has
// to spell out its text.
std::string header(int kl, int ierr = 0) {
  return "   kl= " + int_field(kl, 11) + "\n kl,ierr= " + int_field(kl, 11) + " " + int_field(ierr, 11) + "\n";
}

// Three levels whose fields test the report's number forms.
std::string three_levels() {
  // The energies ascend, as the reader demands. 1.5e-101 and -3e200 need three exponent digits and
  // so lose the letter E.
  return header(3) + level_line(1, -12.5, 1.0, 1.5e-101, -0.25) + "\n" +
         level_line(2, 4636.123456789012, -0.5, 4.9406564584124654e-324, 0.0) + "\n" +
         level_line(3, 9999999.5, 0.125, -3e200, 1e-5) + "\n";
}

TEST(ReportParse, ReadsEveryNumberFormOfTheFields) {
  const Report r = parse_report("wexla-2.out", three_levels());
  EXPECT_EQ(r.kl, 3);
  EXPECT_EQ(r.ierr, 0);
  ASSERT_EQ(r.lines.size(), 3u);
  // Compared exactly, since -12.5 has an exact binary form and prints without rounding.
  EXPECT_EQ(r.lines[0].energy, -12.5);
  EXPECT_DOUBLE_EQ(r.lines[0].z2, 1.5e-101);  // "0.150000-100": no exponent letter
  EXPECT_EQ(r.lines[0].z3, -0.25);
  EXPECT_DOUBLE_EQ(r.lines[1].energy, 4636.123456789012);
  EXPECT_GT(r.lines[1].z2, 0.0);  // "0.494066-323", a subnormal, not zero
  EXPECT_EQ(r.lines[1].z3, 0.0);
  EXPECT_EQ(r.lines[2].energy, 9999999.5);  // the widest energy F20.12 holds
  EXPECT_DOUBLE_EQ(r.lines[2].z2, -3e200);
  EXPECT_EQ(r.lines[2].index, 3);
}

// The text comes from a function, so that a case can build it from the lines of the test body.
struct BadReport {
  const char* name;
  std::function<std::string()> text;
  const char* message;  // part of the expected message
};

TEST(ReportParse, RejectsDamagedReportsNamingTheLine) {
  const std::string good = three_levels();
  // Their energies ascend from 1 to 2, so the two lines form a valid pair and each case breaks
  // just what it names. The descending case puts 5.0 before l2 for that reason.
  const std::string l1 = level_line(1, 1.0, 1, 1, 1), l2 = level_line(2, 2.0, 1, 1, 1);
  const BadReport cases[] = {
      {"empty file", [] { return std::string(); }, "wexla-2.out: is empty"},
      {"line 1 unreadable", [] { return std::string("garbage\n"); }, "line 1: expected \"   kl=\""},
      {"no line 2", [] { return std::string("   kl=           3\n"); }, "ends after line 1"},
      {"kl differs", [] { return std::string("   kl=           3\n kl,ierr=           4           0\n"); },
       "line 2: kl = 4 differs from kl = 3"},
      {"ierr not 0", [] { return header(3, 30); }, "line 2: ierr = 30"},
      {"kl = 0", [] { return header(0); }, "kl = 0: the report holds no level"},
      {"cut short", [&] { return header(3) + l1 + "\n" + l2 + "\n"; },
       "ends after line 4: 2 of kl = 3 level lines (the report is cut short)"},
      {"partial line", [&] { return header(2) + l1 + "\n" + l2.substr(0, 40) + "\n"; },
       "line 4: partial level line (40 columns"},
      {"no final line break", [&] { return header(2) + l1 + "\n" + l2; },
       "line 4: partial level line (72 columns, no line break"},
      {"index out of sequence", [&] { return header(2) + l1 + "\n" + l1 + "\n"; }, "line 4: level index 1, expected 2"},
      {"field not a number", [&] { return header(1) + l1.substr(0, 30) + "x" + l1.substr(31) + "\n"; },
       "line 3: columns 28-42: z(i,1)"},
      {"descending energies", [&] { return header(2) + level_line(1, 5.0, 1, 1, 1) + "\n" + l2 + "\n"; },
       "line 4: energy"},
      {"text after the last level", [&] { return header(1) + l1 + "\n\n  more\n"; }, "line 5: unexpected text"},
      {"text after column 72", [&] { return header(1) + l1 + " x\n"; }, "line 3: unexpected text after column 72"},
      // Energies wexla-2 could not write in F20.12 are no levels to list.
      {"energy of asterisks", [&] { return header(2) + l1 + "\n" + level_line(2, 2e10, 1, 1, 1) + "\n"; },
       "line 4: columns 8-27: the energy cannot be read: \"********************\" (a value too wide for F20.12"},
      {"energy of -1e6", [&] { return header(1) + level_line(1, -1e6, 1, 1, 1) + "\n"; },
       "line 3: columns 8-27: the energy cannot be read"},
      {"energy NaN", [&] { return header(1) + level_line(1, std::nan(""), 1, 1, 1) + "\n"; },
       "line 3: columns 8-27: the energy cannot be read: \"NaN\" is not a finite number"},
      {"energy infinite", [&] { return header(2) + l1 + "\n" + level_line(2, HUGE_VAL, 1, 1, 1) + "\n"; },
       "line 4: columns 8-27: the energy cannot be read: \"+Infinity\" is not a finite number"},
      // Input that cannot be a report stops the reader at once, quoting a short
      // escaped excerpt.
      {"kl above any report", [] { return header(131073); }, "line 1: kl = 131073 is above 131072"},
      {"endless line", [] { return std::string(100000, '\0'); },
       "line 1: longer than 256 characters, not a line of a report (it starts "
       "\"\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00"
       "\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\"...)"},
      {"long level line", [&] { return header(1) + l1 + std::string(300, ' ') + "\n"; },
       "line 3: longer than 256 characters"},
      {"binary line 1",
       [] {
         // The literal is split after \x7f because a hex escape runs on over hex digits and would
         // swallow the E of "ELF".
         return std::string(
             "\x7f"
             "ELF\x02\x01\"\\ kl=\n");
       },
       "line 1: expected \"   kl=\" and the number of steps, found \"\\x7fELF\\x02\\x01\\\"\\\\ kl=\""},
      {"endless blank lines", [&] { return header(1) + l1 + "\n" + std::string(5000, '\n'); },
       "line 104: more than 100 blank lines after the last level line"},
  };
  // An added case needs input that ends the program, since the loop expects a message from each
  // one.
  for (const BadReport& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string line = fatal_line([&] { parse_report("wexla-2.out", c.text()); });
    // Looks for the expected part at whatever position; the position of the file name is checked
    // separately below.
    EXPECT_NE(line.find(c.message), std::string::npos) << line;
    // rfind with position 0 can match just at the start, so this tests for a prefix.
    EXPECT_EQ(line.rfind("wexla-2.out: ", 0), 0u) << line;
  }
  // Trailing blank lines and CR line ends are harmless.
  EXPECT_EQ(parse_report("r", header(1) + l1 + "\r\n\n").lines.size(), 1u);
}

// Covers the failure of fopen(); the message must carry the full path that was asked for.
TEST(ReportParse, MissingFileIsNamed) {
  const std::string line = fatal_line([] { read_report("/nonexistent-folder/wexla-2.out"); });
  EXPECT_NE(line.find("/nonexistent-folder/wexla-2.out: cannot open for reading"), std::string::npos) << line;
}

// Files that are no report: endless devices end at their first line, a folder
// cannot be read; none is read to its end.
TEST(ReportFile, DevicesAndFoldersAreRefusedAtOnce) {
  const testing::TempFolder folder;
  struct Case {
    std::string path, message;
  };
  // The bytes of /dev/urandom differ from run to run, and the reason for the refusal with them, so
  // its expected text stops after "line ". The folder opens but fails at the first read, which
  // gives "cannot read" and not "cannot open".
  const Case cases[] = {
      {"/dev/zero", "/dev/zero: line 1: longer than 256 characters, not a line of a report (it starts \"\\x00"},
      {"/dev/urandom", "/dev/urandom: line "},
      {folder.dir(), folder.dir() + ": cannot read: Is a directory"},
  };
  for (const Case& c : cases) {
    const std::string line = fatal_line([&] { read_report(c.path); });
    // Compared from the first character on, so the message must open with the path.
    EXPECT_EQ(line.rfind(c.message, 0), 0u) << c.path << ": " << line;
    // Holds whatever bytes were found: an excerpt has at most 40 of them, each at most 4
    // characters once escaped, so 160 plus the fixed wording.
    EXPECT_LT(line.size(), 400u) << c.path << ": " << line;
  }
}

}  // namespace
}  // namespace wexla
