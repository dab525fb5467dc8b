// One table of options: what the reader takes from it (kinds, ranges, aliases,
// repeats) and refuses (in both refusal styles), and the help lines made from
// the same entries.
#include "common/option_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/fatal.h"

namespace wexla {
namespace {

// A small program: a flag, a whole number in [2, 70], a real above 0, a
// path, a repeatable text and the standard four.
struct Toy {
  bool on = false;
  int n = 0;
  double x = 0;
  std::string file;
  std::vector<std::string> many;
  StandardOptions standard;
};

std::vector<Option> toy_table(Toy& t, StandardOptionReader& standard) {
  std::vector<Option> table;
  table.push_back(Option("--on")
                      .help("switch it on")
                      .section("Run")
                      .alias("-o")
                      .reads([&t](const OptionReader&, const OptionValue&) { t.on = true; }));
  table.push_back(Option("--n")
                      .integer("N", ValueRange::between(2, 70), "a grid size from {lo} to {hi}")
                      .help("points, {lo}..{hi}")
                      .section("Run")
                      .reads([&t](const OptionReader&, const OptionValue& v) { t.n = v.integer; }));
  table.push_back(Option("--x")
                      .real("E", ValueRange::above(0), "a cap above {lo} hartree")
                      .help("the cap")
                      .section("Run")
                      .reads([&t](const OptionReader&, const OptionValue& v) { t.x = v.real; }));
  table.push_back(Option("--file")
                      .path("FILE")
                      .help("where it goes,\nline two")
                      .section("Output")
                      .reads([&t](const OptionReader&, const OptionValue& v) { t.file = std::string(v.text); }));
  table.push_back(Option("--many-things-at-once")
                      .text("N[=FILE]")
                      .help("may repeat")
                      .section("Output")
                      .repeatable()
                      .reads([&t](const OptionReader&, const OptionValue& v) { t.many.emplace_back(v.text); }));
  for (Option& o : standard_options(standard, "Output", "CSV", "JSON")) table.push_back(std::move(o));
  return table;
}

std::string read(Toy& t, std::vector<std::string_view> args, RefusalStyle style = RefusalStyle::quoted) {
  try {
    StandardOptionReader standard(t.standard);
    const std::vector<Option> table = toy_table(t, standard);
    read_options(args, table, style);
    standard.finish();
  } catch (const Fatal& f) {
    EXPECT_EQ(f.status(), kIoStatus);
    return f.line();
  }
  return "";
}

TEST(OptionTable, ReadsEachKindByTheTable) {
  Toy t;
  EXPECT_EQ(read(t, {"-o", "--n", "+12", "--x=0.5", "--file", "a.svg", "--many-things-at-once", "2",
                     "--many-things-at-once=3=b.svg", "--on", "--json"}),
            "");
  EXPECT_TRUE(t.on);
  EXPECT_EQ(t.n, 12);
  EXPECT_EQ(t.x, 0.5);
  EXPECT_EQ(t.file, "a.svg");
  EXPECT_EQ(t.many, (std::vector<std::string>{"2", "3=b.svg"}));
  EXPECT_EQ(t.standard.format, StandardOptions::Format::json);
  Toy h;
  EXPECT_EQ(read(h, {"-h"}), "");
  EXPECT_TRUE(h.standard.help);
}

TEST(OptionTable, RefusesWhatTheTableDoesNotAllow) {
  const struct {
    std::vector<std::string_view> args;
    RefusalStyle style;
    std::string line;
  } cases[] = {
      {{"--n", "1"}, RefusalStyle::quoted, "command line: --n: \"1\", expected a grid size from 2 to 70 (see --help)"},
      {{"--n=71"}, RefusalStyle::quoted, "command line: --n: \"71\", expected a grid size from 2 to 70 (see --help)"},
      {{"--n", "1"}, RefusalStyle::plain, "command line: --n: expected a grid size from 2 to 70 (see --help)"},
      {{"--x", "0"}, RefusalStyle::quoted, "command line: --x: \"0\", expected a cap above 0 hartree (see --help)"},
      {{"--n", "2.5"}, RefusalStyle::quoted, "command line: --n: \"2.5\" is not a whole number (see --help)"},
      {{"--x", "nan"}, RefusalStyle::quoted, "command line: --x: \"nan\" is not a finite number (see --help)"},
      {{"--n", "3", "--n", "4"},
       RefusalStyle::quoted,
       "command line: --n given twice (\"3\", then \"4\"): it takes one value (see --help)"},
      {{"--on=yes"}, RefusalStyle::quoted, "command line: --on takes no value (see --help)"},
      {{"--file", ""}, RefusalStyle::quoted, "command line: --file needs a file name (see --help)"},
      {{"--x"}, RefusalStyle::quoted, "command line: --x needs a value (see --help)"},
      {{"--off"}, RefusalStyle::quoted, "command line: unknown option \"--off\" (see --help)"},
      {{"stray"}, RefusalStyle::quoted, "command line: unexpected argument \"stray\" (see --help)"},
      {{"--csv", "--json"}, RefusalStyle::quoted, "command line: --csv and --json exclude each other (see --help)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    Toy t;
    EXPECT_EQ(read(t, c.args, c.style), c.line);
  }
}

TEST(OptionTable, HelpListsEachSectionsOptionsAtTheColumn) {
  Toy t;
  StandardOptionReader standard(t.standard);
  const std::vector<Option> table = toy_table(t, standard);
  EXPECT_EQ(option_help(table, "Run", 12),
            "  --on      switch it on\n"
            "  --n N     points, 2..70\n"
            "  --x E     the cap\n");
  // A name too long for the column has its help below it; the alias is not
  // listed.
  EXPECT_EQ(option_help(table, "Output", 16),
            "  --file FILE   where it goes,\n"
            "                line two\n"
            "  --many-things-at-once N[=FILE]\n"
            "                may repeat\n"
            "  --csv         CSV\n"
            "  --json        JSON\n"
            "  --help        this text\n"
            "  --version     the program's version\n");
  EXPECT_EQ(with_range("{lo} to {hi}, not {lo}", ValueRange::between(0.5, 1e6)), "0.5 to 1000000, not 0.5");
}

// A manual's table from the same entries: one row per option of the
// section, its alias beside its name, the help on one line with its range and
// a '|' that would end the cell escaped.
TEST(OptionTable, MarkdownRowsCarryTheHelpOfEachOption) {
  Toy t;
  StandardOptionReader standard(t.standard);
  std::vector<Option> table = toy_table(t, standard);
  table.push_back(Option("--psi").help("|psi|^2 of a level").section("Output"));
  EXPECT_EQ(option_markdown(table, "Run"),
            "| `--on`, `-o` | switch it on |\n"
            "| `--n N` | points, 2..70 |\n"
            "| `--x E` | the cap |\n");
  const std::string output = option_markdown(table, "Output");
  EXPECT_NE(output.find("| `--file FILE` | where it goes, line two |\n"), std::string::npos) << output;
  EXPECT_NE(output.find("| `--help`, `-h` | this text |\n"), std::string::npos) << output;
  EXPECT_NE(output.find("| `--psi` | \\|psi\\|^2 of a level |\n"), std::string::npos) << output;
  EXPECT_EQ(option_markdown(table, "Nothing"), "");
}

// The help test's check: an option the help leaves out, and a help line of
// an option that no option reads, are both named.
TEST(OptionTable, HelpFaultsNameWhatTheHelpAndTheTableDisagreeOn) {
  Toy t;
  StandardOptionReader standard(t.standard);
  const std::vector<Option> table = toy_table(t, standard);
  const std::string full = "Usage: toy\n" + option_help(table, "Run", 12) + option_help(table, "Output", 16);
  EXPECT_TRUE(help_faults(full, table).empty());
  const std::string stale = "  --x E     the cap\n  --old N   gone\n";
  const std::vector<std::string> faults = help_faults(stale, table);
  ASSERT_GE(faults.size(), 2u);
  EXPECT_EQ(faults[0], "--on is not listed in --help (a line opening \"  --on\")");
  EXPECT_EQ(faults.back(), "--help lists --old, which no option reads");
  // A name that only begins another's is not taken for it.
  EXPECT_FALSE(help_faults("  --one\n", table).empty());
}

}  // namespace
}  // namespace wexla
