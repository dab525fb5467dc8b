#pragma once
// Text layouts shared by the programs' logs and reports.
//
// Fixed fields, as in the formats "(1x,i5,4f20.13)" and "(i7,f20.12,10e15.6)":
//   int_field(v, w)        Iw:   right-aligned integer.
//   fixed_field(x, w, d)   Fw.d: fixed point, d digits after the point, rounded
//                                to nearest (ties to even on the exact binary value).
//   exp_field(x, w, d)     Ew.d: "0.dddddd" mantissa in [0.1, 1), then "E+dd";
//                                exponents beyond 99 in magnitude take three
//                                digits in place of the letter: "0.123456+100".
// Every field is right-aligned in exactly w columns; a value that does not fit is
// written as w asterisks. Negative zero keeps its sign. NaN is written "NaN";
// infinities as "Infinity"/"-Infinity", "Inf"/"-Inf" when the field is narrow.
//
// Free format (FreeLine): the line starts with one blank; text items are copied
// unchanged; every number is preceded by one blank; a 32-bit integer is
// right-aligned in 11 columns; a 64-bit float is written in the shortest decimal
// form that reads back to the same bits (std::to_chars), with ".0" appended when
// that form has neither a point nor an exponent: 0.0, -0.5, 1e-300, 219474.64.
#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace wexla {

// Each field written into `out`, exactly out.size() characters, without any heap
// allocation (they run once per line of the Lanczos log and of the report).
void put_int_field(std::span<char> out, std::int64_t value);
void put_fixed_field(std::span<char> out, double x, int decimals);
void put_exp_field(std::span<char> out, double x, int digits);

std::string int_field(std::int64_t value, int width);
std::string fixed_field(double x, int width, int decimals);
std::string exp_field(double x, int width, int digits);

// A line of fixed fields in a buffer of capacity N, built without allocation:
//   FieldLine<66> line; line.blank().i(k, 5).f(alpha, 20, 13); sink.line(line.view());
template <std::size_t N>
class FieldLine {
public:
  // clang-format off
  FieldLine& blank() { return put(1, [](std::span<char> o) { o[0] = ' '; }); }
  FieldLine& i(std::int64_t v, int w) { return put(w, [v](std::span<char> o) { put_int_field(o, v); }); }
  FieldLine& f(double x, int w, int d) { return put(w, [x, d](std::span<char> o) { put_fixed_field(o, x, d); }); }
  FieldLine& e(double x, int w, int d) { return put(w, [x, d](std::span<char> o) { put_exp_field(o, x, d); }); }
  // clang-format on
  std::string_view view() const { return {buf_.data(), size_}; }

private:
  template <class Put>
  FieldLine& put(int w, Put&& write) {
    assert(size_ + static_cast<std::size_t>(w) <= N);
    write(std::span<char>(buf_.data() + size_, static_cast<std::size_t>(w)));
    size_ += static_cast<std::size_t>(w);
    return *this;
  }
  std::array<char, N> buf_{};
  std::size_t size_ = 0;
};

// Shortest round-trip text of a 64-bit float, as used in free-format lines.
std::string general_number(double x);

// A number for a message or a heading, never long: `decimals` digits after
// the point ("%.*f") while the value is below 1e15 in magnitude, else six
// significant digits ("%.6g": "1e+300", not 300 digits); "nan", "inf" and
// "-inf" for values that are not finite.
std::string short_fixed(double x, int decimals);

class FreeLine {
public:
  FreeLine() : text_(" ") {}
  FreeLine& text(std::string_view s) {
    text_ += s;
    return *this;
  }
  FreeLine& num(std::int32_t i);
  FreeLine& num(double x);
  const std::string& str() const { return text_; }

private:
  std::string text_;
};

}  // namespace wexla
