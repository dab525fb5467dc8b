/*
 * Walks the arguments one at a time and splits, checks and converts them, ending the program at
 * the first one it refuses. next() sets the current argument and its name; the other methods judge
 * that state, and value() may step past one more argument, so it is called once per option. name()
 * and value() return views into the caller's texts, which must outlive the reader.
 * StandardOptionReader only notes flags during the loop; finish() then settles the format.
 */
#include "common/option_reader.h"

#include <charconv>
#include <cmath>
#include <sstream>

#include "common/excerpt.h"
#include "common/fatal.h"
#include "common/version.h"

namespace wexla {
namespace {

// The characters from_chars should read: `text` without one leading '+'.
std::string_view unsigned_part(std::string_view text) {
  // from_chars reads a leading '-' but not a '+'. "++2" becomes "+2" here and is still refused.
  return !text.empty() && text.front() == '+' ? text.substr(1) : text;
}

}  // namespace

void command_line_error(const std::string& what) { io_error("command line", what + " (see --help)"); }

bool OptionReader::next() {
  if (next_ >= args_.size()) return false;
  argument_ = args_[next_++];
  name_ = argument_;
  inline_value_.reset();
  if (argument_.rfind("--", 0) == 0) {
    // The first '=' splits: "--a=b=c" is "--a" with "b=c", and "--a=" has an empty value, which
    // still counts as given.
    if (const auto eq = argument_.find('='); eq != std::string_view::npos) {
      inline_value_ = argument_.substr(eq + 1);
      name_ = argument_.substr(0, eq);
    }
  }
  return true;
}

void OptionReader::flag() const {
  if (inline_value_) command_line_error(std::string(name_) + " takes no value");
}

std::string_view OptionReader::value(Times times) {
  std::string_view v;
  if (inline_value_) {
    v = *inline_value_;
  } else {
    if (next_ >= args_.size()) command_line_error(std::string(name_) + " needs a value");
    // Taken even when it starts with '-', so a negative number can be a value.
    v = args_[next_++];
  }
  if (times == Times::once) {
    // Names are compared without their "=value", so "--nr 12 --nr=14" is caught as well.
    for (const auto& [name, first] : given_) {
      if (name == name_) {
        command_line_error(std::string(name_) + " given twice (" + excerpt(first) + ", then " + excerpt(v) +
                           "): it takes one value");
      }
    }
    given_.emplace_back(name_, v);
  }
  return v;
}

std::string OptionReader::path(Times times) {
  const std::string_view v = value(times);
  if (v.empty()) command_line_error(std::string(name_) + " needs a file name");
  return std::string(v);
}

double OptionReader::real(std::string_view text) const {
  const std::string_view digits = unsigned_part(text);
  double v = 0;
  const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), v);
  // The end pointer catches trailing text ("12x"), and isfinite the "inf" and "nan" that
  // from_chars accepts.
  if (text.empty() || r.ec != std::errc() || r.ptr != digits.data() + digits.size() || !std::isfinite(v)) {
    command_line_error(std::string(name_) + ": " + excerpt(text) + " is not a finite number");
  }
  return v;
}

int OptionReader::integer(std::string_view text, Plus plus) const {
  const std::string_view digits = plus == Plus::accepted ? unsigned_part(text) : text;
  int v = 0;
  const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), v);
  // "12.5" stops at the point and 3000000000 is out of range for a 32-bit int; both are refused.
  if (text.empty() || r.ec != std::errc() || r.ptr != digits.data() + digits.size()) {
    command_line_error(std::string(name_) + ": " + excerpt(text) + " is not a whole number");
  }
  return v;
}

void OptionReader::reject() const {
  if (argument_.rfind("-", 0) == 0) command_line_error("unknown option " + excerpt(argument_));
  command_line_error("unexpected argument " + excerpt(argument_));
}

bool StandardOptionReader::take(const OptionReader& r) {
  const std::string_view name = r.name();
  bool* flag = nullptr;
  if (name == "--help" || name == "-h") {
    flag = &options_.help;
  } else if (name == "--version") {
    flag = &options_.version;
  } else if (name == "--csv") {
    flag = &csv_;
  } else if (name == "--json") {
    flag = &json_;
  } else {
    return false;
  }
  // Checked before the flag is set. "-h=yes" is not split by next(), so it never gets here.
  r.flag();
  *flag = true;
  return true;
}

void StandardOptionReader::finish() {
  if (csv_ && json_) command_line_error("--csv and --json exclude each other");
  using Format = StandardOptions::Format;
  options_.format = csv_ ? Format::csv : json_ ? Format::json : Format::table;
}

bool answer_standard_options(const StandardOptions& options, std::string_view program, std::string (*help_text)(),
                             LineSink& out) {
  if (options.help) {
    // getline keeps empty lines within the text and adds none after a final newline.
    std::istringstream text(help_text());
    for (std::string line; std::getline(text, line);) out.line(line);
    return true;
  }
  if (options.version) {
    out.line(std::string(program) + " " + std::string(kVersion));
    return true;
  }
  return false;
}

}  // namespace wexla
