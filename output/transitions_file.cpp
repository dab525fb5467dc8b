/*
 * Formats transition records as fixed-width lines and parses such lines back. Writing keeps the
 * caller's order, so records must be sorted with transition_before first. Reading splits each line
 * on whitespace, not on columns, and passes the words through id_of and number_of; the first bad
 * one ends the read through refuse, and no partial result is returned.
 */
#include "output/transitions_file.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <tuple>

#include "common/fatal.h"
#include "output/format_string.h"

namespace wexla::output {

bool transition_before(const TransitionRecord& a, const TransitionRecord& b) {
  // The wavenumbers must not be NaN, or this is no valid ordering for a sort.
  return std::make_tuple(a.wavenumber, a.upper, a.lower) < std::make_tuple(b.wavenumber, b.upper, b.lower);
}

std::string transition_line(const TransitionRecord& r) {
  return format("%12lld %12lld %10.4e %15.6f", static_cast<long long>(r.upper), static_cast<long long>(r.lower),
                r.einstein_a, r.wavenumber);
}

void write_transitions(std::span<const TransitionRecord> records, LineSink& out) {
  for (const TransitionRecord& r : records) out.line(transition_line(r));
}

namespace {

[[noreturn]] void refuse(std::string_view name, long line, const std::string& what) {
  io_error(name, "line " + std::to_string(line) + ": " + what);
}

std::int64_t id_of(const std::string& word, std::string_view name, long line, const char* which) {
  // At most 18 digits always fit in 64 signed bits, so stoll below cannot overflow; a sign is
  // refused as a non-digit.
  if (word.empty() || word.find_first_not_of("0123456789") != std::string::npos || word.size() > 18) {
    refuse(name, line, std::string(which) + " \"" + word + "\" is not an id (a whole number of at least 1)");
  }
  const std::int64_t v = std::stoll(word);
  if (v < 1) refuse(name, line, std::string(which) + " \"" + word + "\" is not an id (a whole number of at least 1)");
  return v;
}

double number_of(const std::string& word, std::string_view name, long line, const char* which) {
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(word.c_str(), &end);
  // The end check catches trailing characters, as in 10.0x; the finite check catches nan, inf and
  // values that overflow, such as 1e999.
  if (end != word.c_str() + word.size() || word.empty() || !std::isfinite(v)) {
    refuse(name, line, std::string(which) + " \"" + word + "\" is not a finite number");
  }
  return v;
}

}  // namespace

std::vector<TransitionRecord> read_transitions(std::istream& in, std::string_view name) {
  std::vector<TransitionRecord> out;
  long number = 0;
  for (std::string text; std::getline(in, text);) {
    // Blank lines count too, and are refused as having 0 fields.
    ++number;
    std::istringstream words(text);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    if (w.size() != 4) {
      refuse(name, number, std::to_string(w.size()) + " fields, expected 4 (upper id, lower id, A, wavenumber)");
    }
    TransitionRecord r;
    r.upper = id_of(w[0], name, number, "the upper id");
    r.lower = id_of(w[1], name, number, "the lower id");
    r.einstein_a = number_of(w[2], name, number, "A");
    r.wavenumber = number_of(w[3], name, number, "the wavenumber");
    out.push_back(r);
  }
  return out;
}

}  // namespace wexla::output
