#pragma once
// One table of a program's options, declared once: each option's name, the
// kind and range of its value, what --help says of it, and what reading it
// does. The program's option reader (read_options), the options' lines of its
// --help (option_help) and its help test are all made from the table, so an
// option cannot be read without being in --help, nor be in --help without
// being read.
//
// Reading (common/option_reader.h does the words): each argument is looked up
// by its name (or alias); an unknown one is refused. Its value is read as its
// kind says, as the next argument or after '=':
//   flag     no value ("--csv=yes" is refused); may be given again
//   integer  a whole number that fits an int (a leading '+' accepted unless
//            refused), within its range
//   real     a finite number, within its range
//   path     a file or folder name, not empty
//   text     any text, which the option's own reading (reads) parses
// A value that is not a flag is taken once ("--nr given twice ("12", then
// "14")"), unless the option is repeatable. A number out of range is refused
// with the option's expected words, {lo} and {hi} replaced by the range's
// ends:
//   quoted style  --nr: "1", expected a radial grid size from 2 to 70
//   plain style   --samples: expected 2 to 2000 step counts
// Every refusal is command_line_error (status 2). Then the option's reading
// is called with the value, in the order of the arguments.
//
// Help: option_help writes the lines of the options of one section, in the
// table's order: "  NAME VALUE", padded to `column`, then the first line of
// its help; the further lines (separated by '\n') indented to `column`. A
// name too long for the column has its help on the lines below. {lo} and
// {hi} in the help are the range's ends, as in the refusals.
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/option_reader.h"

namespace wexla {

enum class ValueKind { flag, integer, real, path, text };

// The range of an integer or real value; an end that is not set does not
// bound it. lo_open: the value must lie above lo rather than at or above it.
struct ValueRange {
  std::optional<double> lo, hi;
  bool lo_open = false;
  static ValueRange between(double lo, double hi) { return {lo, hi, false}; }
  static ValueRange at_least(double lo) { return {lo, std::nullopt, false}; }
  static ValueRange above(double lo) { return {lo, std::nullopt, true}; }
  bool contains(double v) const;
};

struct OptionValue {
  std::string_view text;  // as given; empty for a flag
  int integer = 0;        // kind integer
  double real = 0;        // kind real
};

// What reading an option does; `reader` names the option in its own
// refusals (OptionReader::integer, OptionReader::real).
using TakeOption = std::function<void(const OptionReader& reader, const OptionValue& value)>;

// One entry, declared by chaining what it is:
//   Option("--nr").integer("N", ValueRange::between(2, 70), "a radial grid size from {lo} to {hi}")
//       .help("optimized radial points, {lo}..{hi}").section("Grid").reads(...)
class Option {
public:
  explicit Option(std::string name) : name_(std::move(name)) {}

  // The kind of its value (a flag by default) and what --help calls it ("N",
  // "CM1", "FILE"); for numbers their range and the words of a refusal.
  Option&& integer(std::string value, ValueRange range = {}, std::string expected = {}) &&;
  Option&& real(std::string value, ValueRange range = {}, std::string expected = {}) &&;
  Option&& path(std::string value) &&;
  Option&& text(std::string value) &&;
  // --help's lines for it (separated by '\n') and its part of --help.
  Option&& help(std::string lines) &&;
  Option&& section(std::string name) &&;
  // It may be given more than once; a whole number refuses a leading '+';
  // another name it is read by (not in --help).
  Option&& repeatable() &&;
  Option&& refuse_plus() &&;
  Option&& alias(std::string name) &&;
  Option&& reads(TakeOption take) &&;

  const std::string& name() const { return name_; }
  const std::string& value() const { return value_; }
  ValueKind kind() const { return kind_; }
  const ValueRange& range() const { return range_; }
  const std::string& expected() const { return expected_; }
  const std::string& help() const { return help_; }
  const std::string& section() const { return section_; }
  bool is_repeatable() const { return repeatable_; }
  bool plus_refused() const { return plus_refused_; }
  const std::string& alias() const { return alias_; }
  const TakeOption& take() const { return take_; }

private:
  std::string name_, value_;
  ValueKind kind_ = ValueKind::flag;
  ValueRange range_;
  std::string expected_, help_, section_;
  bool repeatable_ = false, plus_refused_ = false;
  std::string alias_;
  TakeOption take_;
};

enum class RefusalStyle { quoted, plain };

// Reads `args` (the arguments after the program's name) by `table`.
void read_options(std::span<const std::string_view> args, std::span<const Option> table,
                  RefusalStyle style = RefusalStyle::quoted);

// The --help lines of the options of `section`, in the table's order, each
// line ending in '\n'.
std::string option_help(std::span<const Option> table, std::string_view section, int column);

// The rows of a Markdown table of the options of `section`, in the table's
// order: "| `NAME VALUE` | help |" (the alias after the name), the help's
// lines joined by blanks, {lo} and {hi} replaced, each '|' escaped; each row
// ending in '\n'. A manual's table made from it says what --help says.
std::string option_markdown(std::span<const Option> table, std::string_view section);

// What a program's help test checks of its --help text: each option of
// `table` opening a line ("  --nr N"), and each line that opens with "  --"
// naming an option of the table. One sentence per fault; none when the help
// and the table agree.
std::vector<std::string> help_faults(std::string_view help, std::span<const Option> table);

// `text` with {lo} and {hi} replaced by the ends of `range`: whole numbers as
// integers, others as %g.
std::string with_range(std::string_view text, const ValueRange& range);

// The table's entries for the four options of StandardOptionReader (--help
// and its alias -h, --version, --csv, --json), read by `standard`, with their
// help lines, in `section`; the caller calls standard.finish() after
// read_options.
std::vector<Option> standard_options(StandardOptionReader& standard, std::string_view section,
                                     const std::string& csv_help, const std::string& json_help);

}  // namespace wexla
