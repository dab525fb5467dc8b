#include "common/format.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace wexla {
namespace {

std::string fit(std::string s, int width) {
  if (static_cast<int>(s.size()) > width) return std::string(width, '*');
  return std::string(width - s.size(), ' ') + s;
}

// NaN and infinities, in the words of the fixed fields.
std::string non_finite(double x, int width) {
  if (std::isnan(x)) return fit("NaN", width);
  std::string word = width >= 9 || (width == 8 && x > 0) ? "Infinity" : "Inf";
  if (x < 0) word = "-" + word;
  else if (width > static_cast<int>(word.size())) word = "+" + word;
  return fit(word, width);
}

}  // namespace

std::string int_field(std::int64_t value, int width) {
  return fit(std::to_string(value), width);
}

std::string fixed_field(double x, int width, int decimals) {
  if (!std::isfinite(x)) return non_finite(x, width);
  // Magnitudes beyond 1e40 never fit a field of the widths used here; %f of such a
  // value would only build a long string to be discarded.
  if (std::fabs(x) >= 1e40 && width < 42) return std::string(width, '*');
  char buf[400];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, x);
  std::string s(buf);
  if (static_cast<int>(s.size()) > width) {
    // The optional leading zero is the first thing to give way.
    if (s.rfind("0.", 0) == 0) s.erase(0, 1);
    else if (s.rfind("-0.", 0) == 0) s.erase(1, 1);
  }
  return fit(s, width);
}

std::string exp_field(double x, int width, int digits) {
  if (!std::isfinite(x)) return non_finite(x, width);
  const bool negative = std::signbit(x);
  std::string mantissa;
  int exponent = 0;
  if (x == 0.0) {
    mantissa = std::string(digits, '0');
  } else {
    // d.ddddde±x with `digits` significant digits, correctly rounded; a carry
    // (9.9999995 -> 1.00000e+01) is already folded into the exponent.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*e", digits - 1, std::fabs(x));
    const std::string s(buf);
    const auto e = s.find('e');
    mantissa = s.substr(0, 1) + (digits > 1 ? s.substr(2, e - 2) : "");
    exponent = std::atoi(s.c_str() + e + 1) + 1;
  }
  std::string out = negative ? "-0." : "0.";
  out += mantissa;
  const int mag = std::abs(exponent);
  char ebuf[16];
  if (mag <= 99) std::snprintf(ebuf, sizeof ebuf, "E%c%02d", exponent < 0 ? '-' : '+', mag);
  else if (mag <= 999) std::snprintf(ebuf, sizeof ebuf, "%c%03d", exponent < 0 ? '-' : '+', mag);
  else return std::string(width, '*');
  out += ebuf;
  if (static_cast<int>(out.size()) > width && out.rfind("0.", 0) == 0) out.erase(0, 1);
  else if (static_cast<int>(out.size()) > width && out.rfind("-0.", 0) == 0) out.erase(1, 1);
  return fit(out, width);
}

std::string general_number(double x) {
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, x);
  std::string s(buf, res.ptr);
  if (std::isfinite(x) && s.find_first_of(".e") == std::string::npos) s += ".0";
  return s;
}

FreeLine& FreeLine::num(std::int32_t i) {
  text_ += ' ';
  text_ += int_field(i, 11);
  return *this;
}

FreeLine& FreeLine::num(double x) {
  text_ += ' ';
  text_ += general_number(x);
  return *this;
}

}  // namespace wexla
