/*
 * Turns numbers into text, either in columns of fixed width or in free form. The fixed fields
 * build their text in a local buffer, shorten it if a leading zero can go, and hand it to one
 * routine that aligns it or fills the field with asterisks. The functions that return strings
 * allocate the field and call the same writers, so both ways give equal text.
 */
#include "common/format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace wexla {
namespace {

// Right-aligns text[0..n) in `out`; asterisks when it does not fit.
void fit(std::span<char> out, const char* text, std::size_t n) {
  if (n > out.size()) {
    std::fill(out.begin(), out.end(), '*');
    return;
  }
  const std::size_t pad = out.size() - n;
  std::fill(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(pad), ' ');
  std::copy(text, text + n, out.begin() + static_cast<std::ptrdiff_t>(pad));
}

// NaN and infinities, in the words of the fixed fields.
void non_finite(std::span<char> out, double x) {
  if (std::isnan(x)) return fit(out, "NaN", 3);
  const std::size_t width = out.size();
  // "Infinity" takes 8 columns and a minus sign a ninth, so at width 8 only the positive value
  // gets the long word. A plus sign appears only where a column is left: "+Inf" at width 4, "Inf"
  // at width 3.
  const char* word = width >= 9 || (width == 8 && x > 0) ? "Infinity" : "Inf";
  char buf[16];
  const int n = std::snprintf(buf, sizeof buf, "%s%s", x < 0 ? "-" : (width > std::strlen(word) ? "+" : ""), word);
  fit(out, buf, static_cast<std::size_t>(n));
}

// The optional leading zero of "0." or "-0." is the first thing to give way when
// a field is too narrow; returns the new length.
std::size_t drop_leading_zero(char* s, std::size_t n, std::size_t width) {
  // At width 4, "-0.50" becomes "-.50". At width 3 that is still too long, and fit writes
  // asterisks.
  if (n <= width) return n;
  const std::size_t at = s[0] == '-' ? 1 : 0;
  if (n > at + 1 && s[at] == '0' && s[at + 1] == '.') {
    std::memmove(s + at, s + at + 1, n - at - 1);
    return n - 1;
  }
  return n;
}

}  // namespace

void put_int_field(std::span<char> out, std::int64_t value) {
  char buf[24];
  const auto res = std::to_chars(buf, buf + sizeof buf, value);
  fit(out, buf, static_cast<std::size_t>(res.ptr - buf));
}

void put_fixed_field(std::span<char> out, double x, int decimals) {
  if (!std::isfinite(x)) return non_finite(out, x);
  // Magnitudes beyond 1e40 never fit a field of the widths used here.
  if (std::fabs(x) >= 1e40 && out.size() < 42) return std::fill(out.begin(), out.end(), '*');
  char buf[400];
  const int n = std::snprintf(buf, sizeof buf, "%.*f", decimals, x);
  // snprintf returns the length it needed, so a result that reaches the buffer size was cut and
  // must not be printed.
  if (n < 0 || n >= static_cast<int>(sizeof buf)) return std::fill(out.begin(), out.end(), '*');
  fit(out, buf, drop_leading_zero(buf, static_cast<std::size_t>(n), out.size()));
}

void put_exp_field(std::span<char> out, double x, int digits) {
  if (!std::isfinite(x)) return non_finite(out, x);
  assert(digits >= 1 && digits <= 30);
  // d.ddddde+x with `digits` significant digits, correctly rounded; a carry
  // (9.9999995 -> 1.00000e+01) is already folded into the exponent.
  char sci[64];
  // The magnitude alone is printed, so the first digit is at sci[0] and the further ones start at
  // sci + 2.
  std::snprintf(sci, sizeof sci, "%.*e", digits - 1, std::fabs(x));
  char* e = std::strchr(sci, 'e');
  // Moving the point one place left raises the exponent by one: 12.5 with 3 digits is "1.25e+01"
  // here and "0.125E+02" in the field. Zero is set apart, or it would show E+01.
  const int exponent = x == 0.0 ? 0 : std::atoi(e + 1) + 1;
  char buf[64];
  std::size_t n = 0;
  // signbit also sees the sign of -0.0, which x < 0 would miss.
  if (std::signbit(x)) buf[n++] = '-';
  buf[n++] = '0';
  buf[n++] = '.';
  buf[n++] = x == 0.0 ? '0' : sci[0];
  // With digits = 1 the text has no point, e lies before sci + 2, and the loop adds nothing.
  for (const char* d = sci + 2; d < e; ++d) buf[n++] = x == 0.0 ? '0' : *d;
  const int mag = exponent < 0 ? -exponent : exponent;
  const char sign = exponent < 0 ? '-' : '+';
  if (mag > 999) return std::fill(out.begin(), out.end(), '*');
  // Three exponent digits take the place of the letter, so the width stays the same: 1e100 ends in
  // "+101".
  n += static_cast<std::size_t>(mag <= 99 ? std::snprintf(buf + n, sizeof buf - n, "E%c%02d", sign, mag)
                                          : std::snprintf(buf + n, sizeof buf - n, "%c%03d", sign, mag));
  fit(out, buf, drop_leading_zero(buf, n, out.size()));
}

std::string int_field(std::int64_t value, int width) {
  std::string s(static_cast<std::size_t>(width), ' ');
  put_int_field(s, value);
  return s;
}

std::string fixed_field(double x, int width, int decimals) {
  std::string s(static_cast<std::size_t>(width), ' ');
  put_fixed_field(s, x, decimals);
  return s;
}

std::string exp_field(double x, int width, int digits) {
  std::string s(static_cast<std::size_t>(width), ' ');
  put_exp_field(s, x, digits);
  return s;
}

std::string general_number(double x) {
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, x);
  std::string s(buf, res.ptr);
  // "inf" and "nan" contain neither character either; the isfinite test keeps ".0" off them.
  if (std::isfinite(x) && s.find_first_of(".e") == std::string::npos) s += ".0";
  return s;
}

std::string short_fixed(double x, int decimals) {
  char buf[64];
  // The comparison is false for NaN, which therefore takes the "%.6g" branch together with
  // infinities and large values.
  if (std::fabs(x) < 1e15) {
    std::snprintf(buf, sizeof buf, "%.*f", decimals, x);
  } else {
    std::snprintf(buf, sizeof buf, "%.6g", x);
  }
  return buf;
}

FreeLine& FreeLine::num(std::int32_t i) {
  // 11 columns hold the longest 32-bit value, -2147483648, exactly.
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
