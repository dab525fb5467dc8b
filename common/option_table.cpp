/*
 * Turns a table of option entries into both the command-line reader and the help text. Entries are
 * built by chained calls on a temporary; read_options then walks the arguments once, finds each
 * one's entry, converts and checks the value, and runs the entry's callback before moving on. Help
 * and range refusals fill in their numbers through the same substitution, so both print the ends
 * that are checked. A refusal ends the program partway, when the callbacks of earlier arguments
 * have already run.
 */
#include "common/option_table.h"

#include <cmath>
#include <cstdio>

#include "common/excerpt.h"

namespace wexla {
namespace {

std::string number_text(double v) {
  // The bound keeps the cast within long long: 70.0 gives "70", while 0.5 and 1e15 go on to %g as
  // "0.5" and "1e+15".
  if (v == std::floor(v) && std::fabs(v) < 1e15) return std::to_string(static_cast<long long>(v));
  char buf[64];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

void replace_all(std::string& s, std::string_view what, const std::string& by) {
  // The search resumes after the inserted text, so a replacement that contains the placeholder
  // cannot loop forever.
  for (std::size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + by.size())) {
    s.replace(at, what.size(), by);
  }
}

// The result points into the table and lives no longer than it; the first match wins. The
// empty-alias test stops an empty name from matching an option that has no alias.
const Option* find(std::span<const Option> table, std::string_view name) {
  for (const Option& o : table) {
    if (o.name() == name || (!o.alias().empty() && o.alias() == name)) return &o;
  }
  return nullptr;
}

}  // namespace

// Like the other setters, it works on an rvalue and returns a reference to that same object, so
// the result of a chain on a temporary must be moved or copied before the full expression ends.
Option&& Option::integer(std::string value, ValueRange range, std::string expected) && {
  kind_ = ValueKind::integer;
  value_ = std::move(value);
  range_ = range;
  expected_ = std::move(expected);
  return std::move(*this);
}

Option&& Option::real(std::string value, ValueRange range, std::string expected) && {
  kind_ = ValueKind::real;
  value_ = std::move(value);
  range_ = range;
  expected_ = std::move(expected);
  return std::move(*this);
}

Option&& Option::path(std::string value) && {
  kind_ = ValueKind::path;
  value_ = std::move(value);
  return std::move(*this);
}

Option&& Option::text(std::string value) && {
  kind_ = ValueKind::text;
  value_ = std::move(value);
  return std::move(*this);
}

Option&& Option::help(std::string lines) && {
  help_ = std::move(lines);
  return std::move(*this);
}

Option&& Option::section(std::string name) && {
  section_ = std::move(name);
  return std::move(*this);
}

Option&& Option::repeatable() && {
  repeatable_ = true;
  return std::move(*this);
}

Option&& Option::refuse_plus() && {
  plus_refused_ = true;
  return std::move(*this);
}

Option&& Option::alias(std::string name) && {
  alias_ = std::move(name);
  return std::move(*this);
}

Option&& Option::reads(TakeOption take) && {
  take_ = std::move(take);
  return std::move(*this);
}

bool ValueRange::contains(double v) const {
  // The comparisons are negated so that NaN fails at whichever end is set. With lo = 0, the value
  // 0 is refused when lo_open is true and accepted otherwise.
  if (lo && (lo_open ? !(v > *lo) : !(v >= *lo))) return false;
  return !(hi && !(v <= *hi));
}

std::string with_range(std::string_view text, const ValueRange& range) {
  std::string s(text);
  // An end that is not set leaves its placeholder in the text as written.
  if (range.lo) replace_all(s, "{lo}", number_text(*range.lo));
  if (range.hi) replace_all(s, "{hi}", number_text(*range.hi));
  return s;
}

void read_options(std::span<const std::string_view> args, std::span<const Option> table, RefusalStyle style) {
  OptionReader r(args);
  while (r.next()) {
    const Option* o = find(table, r.name());
    // reject() does not return, so the entry is non-null from here on.
    if (o == nullptr) r.reject();
    OptionValue v;
    // Declared outside the switch because v.text views it for a path. It dies with this iteration,
    // so a callback that keeps the text must copy it.
    std::string path;
    const auto times = o->is_repeatable() ? OptionReader::Times::repeatable : OptionReader::Times::once;
    const auto refuse_range = [&] {
      const std::string expected = with_range(o->expected(), o->range());
      command_line_error(style == RefusalStyle::quoted
                             ? std::string(r.name()) + ": " + excerpt(v.text) + ", expected " + expected
                             : std::string(r.name()) + ": expected " + expected);
    };
    switch (o->kind()) {
      case ValueKind::flag: r.flag(); break;
      case ValueKind::integer:
        v.text = r.value(times);
        // Conversion comes before the range check, so text that is not a number is refused in the
        // reader's own words.
        v.integer = r.integer(v.text, o->plus_refused() ? OptionReader::Plus::refused : OptionReader::Plus::accepted);
        if (!o->range().contains(v.integer)) refuse_range();
        break;
      case ValueKind::real:
        v.text = r.value(times);
        v.real = r.real(v.text);
        if (!o->range().contains(v.real)) refuse_range();
        break;
      case ValueKind::path:
        path = r.path(times);
        v.text = path;
        break;
      case ValueKind::text: v.text = r.value(times); break;
    }
    // An entry without a callback still has its value read and checked; the value is then dropped.
    if (o->take()) o->take()(r, v);
  }
}

std::string option_help(std::span<const Option> table, std::string_view section, int column) {
  std::string out;
  const std::string indent(static_cast<std::size_t>(column), ' ');
  for (const Option& o : table) {
    if (o.section() != section) continue;
    std::string head = "  " + o.name() + (o.value().empty() ? "" : " " + o.value());
    const std::string help = with_range(o.help(), o.range());
    std::size_t start = 0;
    bool first = true;
    // At least one blank must separate name and help: with column 12, a head of 11 characters
    // shares its line and one of 12 gets its own.
    if (head.size() + 1 > static_cast<std::size_t>(column)) {
      out += head + "\n";
      first = false;
    }
    // The test is <= so that an empty help still runs once and the option's name is printed.
    while (start <= help.size()) {
      const std::size_t end = help.find('\n', start);
      const std::string line = help.substr(start, end == std::string::npos ? std::string::npos : end - start);
      if (first) {
        head.resize(static_cast<std::size_t>(column), ' ');
        out += head + line + "\n";
        first = false;
      } else {
        out += indent + line + "\n";
      }
      if (end == std::string::npos) break;
      start = end + 1;
    }
  }
  return out;
}

std::string option_markdown(std::span<const Option> table, std::string_view section) {
  std::string out;
  for (const Option& o : table) {
    if (o.section() != section) continue;
    std::string help;
    for (const char c : with_range(o.help(), o.range())) {
      if (c == '\n') {
        help += ' ';
      } else {
        // A bare '|' would end the table cell.
        if (c == '|') help += '\\';
        help += c;
      }
    }
    out += "| `" + o.name() + (o.value().empty() ? "" : " " + o.value()) + "`" +
           (o.alias().empty() ? "" : ", `" + o.alias() + "`") + " | " + help + " |\n";
  }
  return out;
}

std::vector<std::string> help_faults(std::string_view help, std::span<const Option> table) {
  std::vector<std::string> lines;
  // A closing '\n' ends the loop without adding an empty last line.
  for (std::size_t start = 0; start < help.size();) {
    const std::size_t end = help.find('\n', start);
    lines.emplace_back(help.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  std::vector<std::string> faults;
  for (const Option& o : table) {
    const std::string head = "  " + o.name() + (o.value().empty() ? "" : " " + o.value());
    bool found = false;
    for (const std::string& line : lines) {
      // The head must end the line or be followed by a blank, so "  --nr N" is not found in "
      // --nr NAME".
      found = found || (line.rfind(head, 0) == 0 && (line.size() == head.size() || line[head.size()] == ' '));
    }
    if (!found) faults.push_back(o.name() + " is not listed in --help (a line opening \"" + head + "\")");
  }
  for (const std::string& line : lines) {
    if (line.rfind("  --", 0) != 0) continue;
    // In "  --nr N" the blank is at 6, so 4 characters give "--nr". Without a blank, npos - 2 is
    // still a huge count and substr takes the rest of the line.
    const std::string name = line.substr(2, line.find(' ', 2) - 2);
    if (find(table, name) == nullptr) faults.push_back("--help lists " + name + ", which no option reads");
  }
  return faults;
}

std::vector<Option> standard_options(StandardOptionReader& standard, std::string_view section,
                                     const std::string& csv_help, const std::string& json_help) {
  // The callbacks hold a reference to standard, which must outlive the returned options and their
  // copies. One lambda serves all four entries because take() looks at the reader's current name
  // itself.
  const auto take = [&standard](const OptionReader& r, const OptionValue&) { standard.take(r); };
  const std::string part(section);
  std::vector<Option> options;
  options.push_back(Option("--csv").help(csv_help).section(part).reads(take));
  options.push_back(Option("--json").help(json_help).section(part).reads(take));
  options.push_back(Option("--help").alias("-h").help("this text").section(part).reads(take));
  options.push_back(Option("--version").help("the program's version").section(part).reads(take));
  return options;
}

}  // namespace wexla
