// The command line of wexla-3d: what it accepts, what it refuses and why.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "app3d/options.h"
#include "common/fatal.h"
#include "tests/support/files.h"

namespace wexla::app3d {
namespace {

// Runs the reader on arguments expected to be refused and hands back the text of the Fatal it
// throws. An accepted command line comes back as an empty string, so a caller has to check the
// text: the return alone does not fail the test. An exception of another type is not caught here
// and fails the test through gtest.
std::string refusal(std::vector<std::string_view> args) {
  try {
    parse_options(args);
  } catch (const Fatal& f) {
    // An EXPECT, because gtest's ASSERT macros return without a value and do not compile in a
    // function that returns a string. A wrong status is recorded and the line is still returned,
    // so the caller's checks on the message run too.
    EXPECT_EQ(f.status(), kIoStatus);
    return f.line();
  }
  // Reached when nothing was thrown. The empty string holds neither the "command line: " prefix
  // nor a case's message, so both expectations of the refusal table fail on it.
  return "";
}

// One command line mixes both spellings, so a value taken from the wrong place shifts the options
// after it and shows up in the fields below.
TEST(Options, ReadValuesAsTheNextArgumentOrAfterEquals) {
  // clang-format off
  const std::vector<std::string_view> args = {"--nr", "12", "--nr-primitive=80", "--r-min", "0.5",
                                              "--r-max=4", "--nx", "+14", "--ceiling", "0.8",
                                              "--limit=6000.5", "--max-steps", "900", "--bound-max", "1e-4",
                                              "--threads=3", "--json", "--svg-spectrum", "s.svg",
                                              "--svg-wavefunction", "2", "--svg-wavefunction=5",
                                              "--svg-wavefunction", "2", "--svg-wavefunction", "2=bend.svg",
                                              "--svg-wavefunction=7=out/b=2.svg", "--save-states", "st",
                                              "--check-convergence"};
  // clang-format on
  const Options o = parse_options(args);
  EXPECT_EQ(o.basis.nr, 12);
  EXPECT_EQ(o.basis.nr_primitive, 80);
  // The doubles are compared exactly, not within a tolerance: the text must be read to the same
  // double the compiler makes of the literal, which matters for values such as 0.8 and 1e-4 that
  // binary cannot hold exactly.
  EXPECT_EQ(o.basis.r_min, 0.5);
  EXPECT_EQ(o.basis.r_max, 4.0);
  // Given as "+14": a leading plus sign is accepted on a whole number.
  EXPECT_EQ(o.basis.nx, 14);
  EXPECT_EQ(o.basis.ceiling, 0.8);
  EXPECT_EQ(o.limit_cm1, 6000.5);
  // max_steps and bound_max_cm1 are optionals. Comparing one with a plain number is false while it
  // is unset, so this line checks both that the value was stored and what it is.
  EXPECT_EQ(o.max_steps, 900);
  EXPECT_EQ(o.bound_max_cm1, 1e-4);
  EXPECT_EQ(o.threads, 3);
  EXPECT_EQ(o.format, Options::Format::json);
  EXPECT_EQ(o.svg_spectrum, "s.svg");
  // A repeated level and file is written once; a level may go to several
  // files; the file is all after the first '='.
  const std::vector<WavefunctionPicture> pictures = {
      {2, "wavefunction-2.svg"}, {5, "wavefunction-5.svg"}, {2, "bend.svg"}, {7, "out/b=2.svg"}};
  // Vector equality checks the order as well as the contents. The five occurrences give four
  // entries: the second plain "2" repeats (2, wavefunction-2.svg) and is dropped, while
  // "2=bend.svg" differs in its file and stays.
  EXPECT_EQ(o.svg_wavefunctions, pictures);
  EXPECT_EQ(o.save_states, "st");
  EXPECT_TRUE(o.check_convergence);
  EXPECT_EQ(wavefunction_file_name(5), "wavefunction-5.svg");
}

// The grid is compared with a default-constructed BasisParameters instead of literal numbers, so
// changing a default there needs no edit here. That holds for nr and nx only while the default
// limit, 12000 cm-1, picks the same points as those defaults.
TEST(Options, DefaultsAreTheBasisDefaultsAndTheChosenThreadCount) {
  const Options o = parse_options({});
  const rovib::BasisParameters d;
  EXPECT_EQ(o.basis.nr, d.nr);
  EXPECT_EQ(o.basis.nr_primitive, d.nr_primitive);
  EXPECT_EQ(o.basis.nx, d.nx);
  EXPECT_EQ(o.basis.r_min, d.r_min);
  EXPECT_EQ(o.basis.r_max, d.r_max);
  EXPECT_EQ(o.basis.ceiling, d.ceiling);
  EXPECT_EQ(o.limit_cm1, 12000.0);
  // The parsed value stays 0, meaning one thread per core; turning it into a real count is left to
  // thread_count, so the result does not depend on the machine running the test.
  EXPECT_EQ(o.threads, 0);
  EXPECT_FALSE(o.max_steps.has_value());
  EXPECT_EQ(o.format, Options::Format::table);
}

// Each row gives a command line and a piece of the refusal it must produce. The capacities are
// built from the rovib constants, so the expected texts follow when a capacity changes.
TEST(Options, RefuseBadOptionsNamingTheValueAndWhatWasExpected) {
  const std::string cap_r = std::to_string(rovib::kMaxRadial), cap_x = std::to_string(rovib::kMaxAngular);
  const std::string cap_p = std::to_string(rovib::kMaxRadialPrimitive);
  struct Case {
    std::vector<std::string_view> args;
    std::string message;  // the whole line, or a part of it
  };
  // These strings need names because a Case stores its arguments as string_view: a temporary from
  // std::to_string written inside the table would be destroyed before the loop below reads it. The
  // messages are std::string and own their text.
  const std::string over_r = std::to_string(rovib::kMaxRadial + 1), over_x = std::to_string(rovib::kMaxAngular + 1);
  const std::string over_p = std::to_string(rovib::kMaxRadialPrimitive + 1);
  // Rows such as "--limit" "-1" also fix that a next argument starting with '-' is still taken as
  // the value: it is refused for its range, not as a missing value. A number too large for an int,
  // 99999999999, is refused with the same words as malformed text.
  const std::vector<Case> cases = {
      {{"--nr", "1"}, "command line: --nr: \"1\", expected a radial grid size from 2 to " + cap_r + " (see --help)"},
      {{"--nr", over_r}, "--nr: \"" + over_r + "\", expected a radial grid size from 2 to " + cap_r},
      {{"--nx=1"}, "--nx: \"1\", expected an angular grid size from 2 to " + cap_x},
      {{"--nx", over_x}, "--nx: \"" + over_x + "\", expected an angular grid size from 2 to " + cap_x},
      {{"--nr-primitive", over_p}, "from 2 to " + cap_p},
      {{"--nr", "40", "--nr-primitive", "30"}, "--nr-primitive 30 is below --nr 40"},
      {{"--r-min", "-0.1"}, "--r-min -0.1: a Radau distance is at least 0 bohr"},
      {{"--r-min", "3", "--r-max", "3"}, "the radial range --r-min 3 to --r-max 3 bohr is empty"},
      {{"--r-min", "3", "--r-max", "2"}, "is empty: expected r-max above r-min"},
      {{"--limit", "-1"}, "--limit: \"-1\", expected an energy of at least 0 cm-1"},
      {{"--ceiling", "0"}, "--ceiling: \"0\", expected a cap above 0 hartree"},
      {{"--bound-max", "-1e-3"}, "--bound-max: \"-1e-3\", expected a bound above 0 cm-1"},
      {{"--threads", "0"}, "--threads: \"0\", expected a thread count from 1"},
      {{"--max-steps", "0"}, "--max-steps: \"0\", expected a number of Lanczos steps from 1"},
      {{"--nr", "12.5"}, "--nr: \"12.5\" is not a whole number"},
      {{"--nx", ""}, "--nx: \"\" is not a whole number"},
      {{"--nr", "99999999999"}, "--nr: \"99999999999\" is not a whole number"},
      {{"--r-max", "4.5x"}, "--r-max: \"4.5x\" is not a finite number"},
      {{"--limit", "nan"}, "--limit: \"nan\" is not a finite number"},
      {{"--limit", "inf"}, "--limit: \"inf\" is not a finite number"},
      {{"--nr"}, "--nr needs a value"},
      {{"--csv=yes"}, "--csv takes no value"},
      {{"--csv", "--json"}, "--csv and --json exclude each other"},
      {{"--svg-spectrum", ""}, "--svg-spectrum needs a file name"},
      {{"--svg-wavefunction", "0"}, "--svg-wavefunction: \"0\", expected a level number from 1"},
      {{"--svg-spectrum", "wavefunction-3.svg", "--svg-wavefunction", "3"}, "is also the file of --svg-wavefunction 3"},
      {{"--svg-spectrum", "p.svg", "--svg-wavefunction", "4=p.svg"}, "is also the file of --svg-wavefunction 4"},
      {{"--svg-wavefunction", "3=p.svg", "--svg-wavefunction", "4=p.svg"},
       "--svg-wavefunction 3 and 4 both write \"p.svg\": expected one file per level"},
      {{"--svg-wavefunction", "3="}, "--svg-wavefunction \"3=\": expected a file name after '=' (N=FILE)"},
      {{"--svg-wavefunction", "=p.svg"}, "--svg-wavefunction: \"\" is not a whole number"},
      {{"--svg-wavefunction", "x=p.svg"}, "--svg-wavefunction: \"x\" is not a whole number"},
      {{"--check-convergence=yes"}, "--check-convergence takes no value"},
      {{"--save-states"}, "--save-states needs a value"},
      {{"--grid", "3"}, "unknown option \"--grid\""},
      {{"-x"}, "unknown option \"-x\""},
      {{"12"}, "unexpected argument \"12\""},
      // Typed control bytes come back escaped, never raw to the terminal.
      {{"--nr", "1\x1b[2J"}, "--nr: \"1\\x1B[2J\" is not a whole number"},
      {{"--limit", "-1\n"}, "--limit: \"-1\\x0A\" is not a finite number"},
      {{"--grid=\a"}, "unknown option \"--grid=\\x07\""},
  };
  for (const Case& c : cases) {
    std::string joined;
    for (const auto a : c.args) joined += std::string(a) + " ";
    SCOPED_TRACE(joined);
    const std::string line = refusal(c.args);
    EXPECT_NE(line.find(c.message), std::string::npos) << line;
    // rfind with position 0 can match only at the very start, so this is a starts-with test: the
    // prefix must open the line, while the message above may stand anywhere in it.
    EXPECT_EQ(line.rfind("command line: ", 0), 0u) << line;
  }
}

// The points come from the band the limit falls in, each of nr and nx on its own. A limit of 18000
// gives 27 and 34; 20000 gives 29 and 34, of which "--nx 31" replaces only the second. In the last
// row 17000 would give 27 and 34, but both given values, 26 and 30, are kept.
TEST(Options, PointsNotGivenFollowTheDefaultGridOfTheLimit) {
  struct Case {
    std::vector<std::string_view> args;
    int nr, nx;
  };
  const std::vector<Case> cases = {
      {{}, 26, 30},
      {{"--limit", "18000"}, 27, 34},
      {{"--nr", "20", "--limit", "20000"}, 20, 34},  // the limit after the grid still sets what is not given
      {{"--limit", "20000", "--nx", "31"}, 29, 31},
      {{"--limit=17000", "--nr", "26", "--nx", "30"}, 26, 30},
  };
  for (const Case& c : cases) {
    // The trace shows the number of arguments, 0, 2, 4, 4 and 5 down the table; the two rows of 4
    // differ in the nr and nx they expect.
    SCOPED_TRACE(c.args.size());
    const Options o = parse_options(c.args);
    EXPECT_EQ(o.basis.nr, c.nr);
    EXPECT_EQ(o.basis.nx, c.nx);
  }
}

// --help and the reader are made from one table: every option the reader
// takes, the molecule's and the rotational ones among them, has its line,
// and every option line names one the reader takes.
TEST(Options, HelpListsEveryOptionTheReaderTakes) {
  // The table's options read into this object, so it is declared first and outlives the table.
  OptionReading reading;
  const std::vector<Option> table = option_table(reading);
  const std::vector<std::string> faults = help_faults(help_text(), table);
  // The streamed front() is evaluated only when the expectation fails, and then faults has at
  // least one element.
  EXPECT_TRUE(faults.empty()) << faults.front();
  // Help and reader share one table, so an option dropped from the table would vanish from both
  // and still agree. Naming these options here catches that.
  for (const char* name : {"--isotopologue", "--masses", "--nr1", "--nr2", "--J", "--states", "--svg-ladders"}) {
    EXPECT_TRUE(std::any_of(table.begin(), table.end(), [&](const Option& o) { return o.name() == name; })) << name;
  }
  // The lines fit a terminal of 80 columns.
  const std::string help = help_text();
  // Walks the text line by line: end is the newline closing the line, and the next line starts one
  // past it. The newline itself is not counted, so a line may hold 79 bytes.
  for (std::size_t start = 0, end; start < help.size(); start = end + 1) {
    end = help.find('\n', start);
    EXPECT_LE(end - start, 79u) << help.substr(start, end - start);
  }
}

// The option tables of docs/wexla-3d.md are the option table's own
// (options_manual), so the manual cannot miss an option or say other than
// --help; every option of the table, the rotational and the molecule's among
// them, has its row.
TEST(Options, TheManualsOptionTablesAreTheTablesOwn) {
  const std::string manual = testing::read_file(std::string(WEXLA_DOCS_DIR) + "/wexla-3d.md");
  const std::size_t begin = manual.find(kManualBegin), end = manual.find(kManualEnd);
  // These are ASSERTs because the substr below computes its start and length from both positions,
  // which mean nothing if a marker was not found.
  ASSERT_NE(begin, std::string::npos);
  ASSERT_NE(end, std::string::npos);
  const std::string tables = options_manual();
  // The comparison is exact, whitespace included: after the begin marker come the end of its line
  // and one blank line, then the tables, then one more newline before the end marker.
  EXPECT_EQ(manual.substr(begin + kManualBegin.size(), end - begin - kManualBegin.size()), "\n\n" + tables + "\n")
      << "docs/wexla-3d.md's option tables differ from the option table's: build/wexla-3d/wexla3d-option-doc "
         "--update docs/wexla-3d.md";
  OptionReading reading;
  // The search text includes the opening cell and the closing backtick, so the row of
  // --nr-primitive cannot pass for that of --nr. An option with an empty value() is looked up by
  // its name alone.
  for (const Option& o : option_table(reading))
    EXPECT_NE(tables.find("| `" + o.name() + (o.value().empty() ? "`" : " " + o.value() + "`")), std::string::npos)
        << o.name();
  EXPECT_NE(tables.find("**Rotation** ([rotation.md](rotation.md))"), std::string::npos);
  EXPECT_NE(tables.find("**Molecule** ([isotopologues.md](isotopologues.md))"), std::string::npos);
}

TEST(Options, HelpExplainsEveryOptionAndRule) {
  const std::string help = help_text();
  // The space in "--nr " keeps --nr-primitive from satisfying the search for --nr.
  for (const char* word : {"--nr ",
                           "--nr-primitive",
                           "--r-min",
                           "--r-max",
                           "--nx",
                           "--ceiling",
                           "--limit",
                           "--max-steps",
                           "--bound-max",
                           "--threads",
                           "--csv",
                           "--json",
                           "--svg-spectrum",
                           "--svg-wavefunction N[=FILE]",
                           "--check-convergence",
                           "--save-states DIR",
                           "--help",
                           "--version",
                           "convergence",
                           "copies",
                           "symmetry",
                           "labels",
                           "uncertain",
                           "polyad",
                           "exit status 2",
                           "r-max <= 6",
                           "memory_estimate_bytes",
                           "; 3 a run that did not do all"}) {
    EXPECT_NE(help.find(word), std::string::npos) << word;
  }
  // The defaults quoted are the basis defaults, which the lowest band keeps;
  // every band is listed, and the table it comes from is named where it is.
  const rovib::BasisParameters d;
  EXPECT_NE(help.find("(default " + std::to_string(d.nr) + " up to 16000 cm-1)"), std::string::npos);
  EXPECT_NE(help.find("(default " + std::to_string(d.nx) + " up to 16000 cm-1)"), std::string::npos);
  // The same bands as in PointsNotGivenFollowTheDefaultGridOfTheLimit, where 18000 gives 27 and 34
  // and 20000 gives 29 and 34; a change of the bands has to be made in both tests.
  EXPECT_NE(help.find("16000 to 19000 cm-1   --nr 27 --nx 34"), std::string::npos) << help;
  EXPECT_NE(help.find("19000 to 20000 cm-1   --nr 29 --nx 34"), std::string::npos) << help;
  EXPECT_NE(help.find("the convergence table of docs/wexla-3d.md"), std::string::npos);
  EXPECT_EQ(help.find("README"), std::string::npos);
}

}  // namespace
}  // namespace wexla::app3d
