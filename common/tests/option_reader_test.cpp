/*
 * Drives the command-line reader through two small option loops and compares what comes back as
 * one string. Each loop calls next(), looks at name() and then asks for a flag, a value or a path;
 * a refusal arrives as a Fatal, whose line replaces the result. The first loop tests the reader
 * itself, the second the standard options placed in front of a program's own. The last test covers
 * the answers to --help and --version.
 */
#include "common/option_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "common/fatal.h"
#include "common/line_sink.h"
#include "common/version.h"

namespace wexla {
namespace {

// A small program's option loop: --on (flag), --n (whole number, '+' as the
// caller chooses), --x (real), --file (path), --many (a path that may repeat).
// Returns what it read, one "name=value;" per option, or the refusal's line.
std::string read(std::vector<std::string_view> args, OptionReader::Plus plus = OptionReader::Plus::accepted) {
  // Grows by one entry per option in the order read, so the tests see order and repetition as well
  // as values.
  std::string got;
  try {
    OptionReader r(args);
    while (r.next()) {
      const std::string name(r.name());
      if (name == "--on") {
        r.flag();
        got += name + ";";
      } else if (name == "--n") {
        // The conversion gets only the value's text, yet its refusal names the option: the reader
        // keeps track of the current one.
        got += name + "=" + std::to_string(r.integer(r.value(), plus)) + ";";
      } else if (name == "--x") {
        char buf[32];
        // Seventeen significant digits identify a double, and the sign of -0 is kept; 1e-3 still
        // prints as 0.001.
        std::snprintf(buf, sizeof buf, "%.17g", r.real(r.value()));
        got += name + "=" + buf + ";";
      } else if (name == "--file") {
        got += name + "=" + r.path() + ";";
      } else if (name == "--many") {
        got += name + "=" + r.path(OptionReader::Times::repeatable) + ";";
      } else {
        r.reject();
      }
    }
  } catch (const Fatal& f) {
    // A refused command line must carry this exit status, checked here once for every refusal in
    // the tests that use this loop.
    EXPECT_EQ(f.status(), kIoStatus);
    // Whatever was read before the refusal is dropped: --on followed by a bare --x gives the
    // message alone.
    return f.line();
  }
  return got;
}

// Both spellings may be mixed on one command line. 2147483647 is the largest 32-bit int and still
// accepted; the next number up is among the refusals below.
TEST(OptionReader, ReadsValuesAsTheNextArgumentOrAfterEquals) {
  const struct {
    std::vector<std::string_view> args;
    std::string read;
  } cases[] = {
      {{}, ""},
      {{"--n", "12", "--x=2.5", "--on"}, "--n=12;--x=2.5;--on;"},
      {{"--n=+7", "--x", "+1e-3"}, "--n=7;--x=0.001;"},
      {{"--n", "-3", "--x=-0"}, "--n=-3;--x=-0;"},
      // Only the first '=' splits; the rest belongs to the value.
      {{"--file=a=b.svg"}, "--file=a=b.svg;"},
      // The next argument is the value even when it looks like an option.
      {{"--file", "--on"}, "--file=--on;"},
      {{"--n", "2147483647"}, "--n=2147483647;"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(read(c.args), c.read);
  }
}

// Numbers must use up their whole text: a leading blank, a second plus sign or a decimal comma is
// refused. So is a value out of range, as 2147483648 for --n or 1e400 for --x. Text that starts
// with a dash is reported as an unknown option, other text as an unexpected argument.
TEST(OptionReader, RefusesNamingTheOptionAndQuotingTheTextEscaped) {
  const struct {
    std::vector<std::string_view> args;
    // The whole message, from the command line prefix to the pointer to --help, so a change of
    // wording shows up here.
    std::string line;
  } cases[] = {
      {{"--n"}, "command line: --n needs a value (see --help)"},
      {{"--on", "--x"}, "command line: --x needs a value (see --help)"},
      {{"--on=1"}, "command line: --on takes no value (see --help)"},
      {{"--on="}, "command line: --on takes no value (see --help)"},
      {{"--file="}, "command line: --file needs a file name (see --help)"},
      {{"--file", ""}, "command line: --file needs a file name (see --help)"},
      {{"--n", "1.5"}, "command line: --n: \"1.5\" is not a whole number (see --help)"},
      {{"--n="}, "command line: --n: \"\" is not a whole number (see --help)"},
      {{"--n", "+"}, "command line: --n: \"+\" is not a whole number (see --help)"},
      {{"--n", "++1"}, "command line: --n: \"++1\" is not a whole number (see --help)"},
      {{"--n", "2147483648"}, "command line: --n: \"2147483648\" is not a whole number (see --help)"},
      {{"--n", " 1"}, "command line: --n: \" 1\" is not a whole number (see --help)"},
      {{"--x", "1e400"}, "command line: --x: \"1e400\" is not a finite number (see --help)"},
      {{"--x", "nan"}, "command line: --x: \"nan\" is not a finite number (see --help)"},
      {{"--x", "-inf"}, "command line: --x: \"-inf\" is not a finite number (see --help)"},
      {{"--x", "2,5"}, "command line: --x: \"2,5\" is not a finite number (see --help)"},
      // Control bytes typed by the user reach the terminal escaped.
      {{"--x", "1\x1b[2J"}, "command line: --x: \"1\\x1B[2J\" is not a finite number (see --help)"},
      {{"--n=\t"}, "command line: --n: \"\\x09\" is not a whole number (see --help)"},
      // An unknown argument is quoted whole, "=value" included.
      {{"--grid=3"}, "command line: unknown option \"--grid=3\" (see --help)"},
      {{"-n=3"}, "command line: unknown option \"-n=3\" (see --help)"},
      {{"-"}, "command line: unknown option \"-\" (see --help)"},
      {{"run\x7f"}, "command line: unexpected argument \"run\\x7F\" (see --help)"},
      {{"--on", "x=1"}, "command line: unexpected argument \"x=1\" (see --help)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(read(c.args), c.line);
  }
}

// A value option given twice is refused, whatever its spelling, rather than
// read as its last value; flags and repeatable options may come again.
TEST(OptionReader, AValueGivenTwiceIsRefusedNamingBoth) {
  // Both values are quoted in the order given and escaped like other user text. Repeating the same
  // value is refused too, as 12 and 12 show.
  const struct {
    std::vector<std::string_view> args;
    std::string read;
  } cases[] = {
      {{"--n", "12", "--n", "14"},
       "command line: --n given twice (\"12\", then \"14\"): it takes one value (see --help)"},
      {{"--n=12", "--on", "--n", "12"},
       "command line: --n given twice (\"12\", then \"12\"): it takes one value (see --help)"},
      {{"--file", "a.svg", "--x", "1", "--file=b\x1b"},
       "command line: --file given twice (\"a.svg\", then \"b\\x1B\"): it takes one value (see --help)"},
      {{"--on", "--on", "--n", "1"}, "--on;--on;--n=1;"},
      {{"--many", "a", "--many=b", "--many", "a"}, "--many=a;--many=b;--many=a;"},
      {{"--n", "1", "--x", "2"}, "--n=1;--x=2;"},
  };
  for (const auto& c : cases) EXPECT_EQ(read(c.args), c.read);
}

// The choice concerns the plus sign alone: -5 is read even where +5 is refused.
TEST(OptionReader, APlusSignOnAWholeNumberIsTheCallersChoice) {
  EXPECT_EQ(read({"--n", "+5"}, OptionReader::Plus::accepted), "--n=5;");
  EXPECT_EQ(read({"--n", "+5"}, OptionReader::Plus::refused),
            "command line: --n: \"+5\" is not a whole number (see --help)");
  EXPECT_EQ(read({"--n", "-5"}, OptionReader::Plus::refused), "--n=-5;");
}

TEST(OptionReader, LongTextIsCutInTheMessage) {
  // A hundred sevens alone would be a finite number, about 7.8e99, so the x added below is what
  // gets the value refused. The message quotes the first 40 characters and three dots, and the x
  // itself is cut off.
  const std::string long_value(100, '7');
  const std::string line = read({"--x", long_value + "x"});
  EXPECT_EQ(line, "command line: --x: \"" + std::string(40, '7') + "...\" is not a finite number (see --help)");
}

// The standard options in a loop with one option of the program's own (--x):
// "help version format x;" as read, or the refusal's line.
std::string read_standard(std::vector<std::string_view> args) {
  try {
    StandardOptions o;
    bool x = false;
    OptionReader r(args);
    // Works on o, which is read again once the loop is over.
    StandardOptionReader standard(o);
    while (r.next()) {
      // The standard options get the first look; true means the argument is used up, and the
      // program's own test must be skipped.
      if (standard.take(r)) continue;
      // The refusal has to leave by throwing: if it returned, the lines below would take the
      // unknown argument for --x.
      if (r.name() != "--x") r.reject();
      r.flag();
      x = true;
    }
    // Comes after the last argument and inside the try, so a refusal raised here is reported like
    // one from the loop.
    standard.finish();
    // Indexed by the enum's value, so the order must match: 0 table, 1 csv, 2 json.
    const char* format[] = {"table", "csv", "json"};
    return std::to_string(o.help) + " " + std::to_string(o.version) + " " + format[static_cast<int>(o.format)] + " " +
           std::to_string(x) + ";";
  } catch (const Fatal& f) {
    return f.line();
  }
}

// Each expected string holds help, version, format and x in that order. Repeating --json is
// harmless, but --csv with --json is refused even with another option between them.
TEST(StandardOptions, ReadBesideTheProgramsOwnOptions) {
  const struct {
    std::vector<std::string_view> args;
    std::string read;
  } cases[] = {
      {{}, "0 0 table 0;"},
      {{"--x"}, "0 0 table 1;"},
      {{"--help"}, "1 0 table 0;"},
      {{"-h", "--x"}, "1 0 table 1;"},
      {{"--version"}, "0 1 table 0;"},
      {{"--csv"}, "0 0 csv 0;"},
      {{"--json", "--json"}, "0 0 json 0;"},
      {{"--csv", "--x", "--json"}, "command line: --csv and --json exclude each other (see --help)"},
      {{"--json=1"}, "command line: --json takes no value (see --help)"},
      {{"--help=no"}, "command line: --help takes no value (see --help)"},
      // What is not one of the four is the program's to refuse.
      {{"--csvx"}, "command line: unknown option \"--csvx\" (see --help)"},
      {{"-v"}, "command line: unknown option \"-v\" (see --help)"},
  };
  for (const auto& c : cases) EXPECT_EQ(read_standard(c.args), c.read);
}

// Has a blank line inside and a newline at the end: the sink must get three lines, the empty one
// kept and none added after the last.
std::string two_lines() { return "Usage: p [options]\n\n  --help  this text\n"; }

TEST(StandardOptions, HelpAndVersionAreAnsweredOnTheSink) {
  StandardOptions o;
  StringSink out;
  // False tells the caller that nothing was asked for and nothing written, so the program goes on
  // with its work.
  EXPECT_FALSE(answer_standard_options(o, "p", two_lines, out));
  EXPECT_TRUE(out.lines.empty());
  o.version = true;
  EXPECT_TRUE(answer_standard_options(o, "p", two_lines, out));
  EXPECT_EQ(out.lines, std::vector<std::string>{"p " + std::string(kVersion)});
  // --help wins over --version.
  o.help = true;
  // The version line is removed first, so the comparison below sees the help text alone; o.version
  // is still set.
  out.lines.clear();
  EXPECT_TRUE(answer_standard_options(o, "p", two_lines, out));
  EXPECT_EQ(out.lines, (std::vector<std::string>{"Usage: p [options]", "", "  --help  this text"}));
}

}  // namespace
}  // namespace wexla
