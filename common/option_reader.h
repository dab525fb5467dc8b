#pragma once
// The option loop of a program's command line.
//
// An option takes its value as the next argument or after '=' (--nx 40,
// --nx=40); the '=' form is split only for arguments that start with "--".
// The program walks the arguments with next() and asks, per option, for what
// it takes:
//
//   OptionReader r(args);
//   while (r.next()) {
//     if (r.name() == "--csv") { r.flag(); csv = true; }
//     else if (r.name() == "--nx") nx = r.integer(r.value());
//     else r.reject();
//   }
//
// An option takes one value: given twice (--nr 12 ... --nr 14) it is refused,
// naming both values, rather than read as its last one; an option that may
// repeat asks for its value with Times::repeatable.
//
// Every refusal is io_error("command line", what + " (see --help)"), status 2,
// naming the option; text the user typed is quoted with excerpt() (short,
// unprintable bytes escaped), so a message never carries raw control bytes.
//
// The programs that print a table (wexla-levels, wexla-3d) share four options,
// read by StandardOptionReader in the same loop:
//   --help, -h    print the help text and end, status 0, having read nothing
//   --version     print "<program> 0.9.0" likewise
//   --csv         the table as CSV
//   --json        the table as JSON; with --csv refused
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/line_sink.h"

namespace wexla {

// Ends the program with io_error("command line", what + " (see --help)").
[[noreturn]] void command_line_error(const std::string& what);

class OptionReader {
public:
  // Whether a whole number may carry a leading '+' (real numbers always may).
  enum class Plus { accepted, refused };
  // Whether an option may be given more than once.
  enum class Times { once, repeatable };

  explicit OptionReader(std::span<const std::string_view> args) : args_(args) {}

  // Moves to the next argument; false when none is left.
  bool next();

  // The current option without its "=value": "--nx" for "--nx=40".
  std::string_view name() const { return name_; }

  // The option takes no value: "--csv=yes" is refused.
  void flag() const;

  // The option's value: after '=', else the next argument (which is consumed).
  // With Times::once, a second value of the same option is refused:
  // "--nr given twice ("12", then "14"): it takes one value".
  std::string_view value(Times times = Times::once);

  // A value that names a file: refused when empty.
  std::string path(Times times = Times::once);

  // `text` as a finite real number ("1e-3", "+2"): "<name>: "<text>" is not a
  // finite number" otherwise.
  double real(std::string_view text) const;

  // `text` as a whole number that fits an int: "<name>: "<text>" is not a whole
  // number" otherwise.
  int integer(std::string_view text, Plus plus = Plus::accepted) const;

  // Refuses the current argument: "unknown option ..." if it starts with '-',
  // "unexpected argument ..." otherwise; the whole argument is quoted.
  [[noreturn]] void reject() const;

private:
  std::span<const std::string_view> args_;
  std::size_t next_ = 0;       // index of the argument after the current one
  std::string_view argument_;  // the current argument as written
  std::string_view name_;
  std::optional<std::string_view> inline_value_;
  // The options read with Times::once so far, with their values.
  std::vector<std::pair<std::string_view, std::string_view>> given_;
};

// The four shared options; a program's options extend them.
struct StandardOptions {
  enum class Format { table, csv, json };
  bool help = false;
  bool version = false;
  Format format = Format::table;
};

class StandardOptionReader {
public:
  // Fills `options`, which must outlive the reader.
  explicit StandardOptionReader(StandardOptions& options) : options_(options) {}

  // Takes the reader's current option when it is one of the four (each a
  // flag: "--csv=yes" is refused); false for any other, left to the caller.
  bool take(const OptionReader& r);

  // Once every option is read: sets the format, refusing --csv with --json.
  void finish();

private:
  StandardOptions& options_;
  bool csv_ = false;
  bool json_ = false;
};

// Answers --help (the text of `help_text`, line by line) or --version
// ("<program> 0.9.0") on `out`: true when it did, and the program then ends
// with status 0; false when neither was asked for.
bool answer_standard_options(const StandardOptions& options, std::string_view program, std::string (*help_text)(),
                             LineSink& out);

}  // namespace wexla
