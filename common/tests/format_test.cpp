/*
 * Pins the exact text that numbers are turned into, blanks included. Fixed-width fields are
 * right-justified and turn into asterisks when the value does not fit, while free-format lines are
 * chained from text and numbers and read out with str(). Free-format doubles are also parsed back
 * to show that the value survives.
 */
#include "common/format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace wexla {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// One value with its text in both real formats, so a row shows how the same number fares in each.
struct FieldCase {
  const char* name;
  double x;
  // The mantissa starts with 0., so 1.5e-100 becomes 0.150000E-99. A three-digit exponent pushes
  // out the E: 1.234567e99 gives 0.123457+100.
  const char* e15_6;   // as in "(i7,f20.12,10e15.6)"
  // Thirteen decimals and the point leave six columns in front: 999999.9999999999 just fits, while
  // 9999999.5 would need 21 characters and gives 20 asterisks.
  const char* f20_13;  // as in "(1x,i5,4f20.13)"
};

// Each row exercises one way a field can go wrong.
const FieldCase kFieldCases[] = {
    {"zero", 0.0, "   0.000000E+00", "     0.0000000000000"},
    {"negative zero", -0.0, "  -0.000000E+00", "    -0.0000000000000"},
    {"one", 1.0, "   0.100000E+01", "     1.0000000000000"},
    {"carry into new digit", 0.99999995, "   0.100000E+01", "     0.9999999500000"},
    {"negative", -0.0123456789, "  -0.123457E-01", "    -0.0123456789000"},
    {"exponent 99", 1.234567e98, "   0.123457E+99", "********************"},
    {"exponent 100", 1.234567e99, "   0.123457+100", "********************"},
    {"exponent -99", 1.5e-100, "   0.150000E-99", "     0.0000000000000"},
    {"exponent -100", 1.5e-101, "   0.150000-100", "     0.0000000000000"},
    {"largest double", std::numeric_limits<double>::max(), "   0.179769+309", "********************"},
    {"smallest double", std::numeric_limits<double>::denorm_min(), "   0.494066-323", "     0.0000000000000"},
    {"smallest normal", -std::numeric_limits<double>::min(), "  -0.222507-307", "    -0.0000000000000"},
    {"NaN", kNaN, "            NaN", "                 NaN"},
    {"infinity", kInf, "      +Infinity", "           +Infinity"},
    {"minus infinity", -kInf, "      -Infinity", "           -Infinity"},
    {"widest F20.13", 999999.9999999999, "   0.100000E+07", "999999.9999999998836"},
    {"too wide for F20.13", 9999999.5, "   0.100000E+08", "********************"},
    {"F rounding carry", 0.99999999999995, "   0.100000E+01", "     1.0000000000000"},
};

TEST(FixedFields, TableOfValues) {
  for (const auto& c : kFieldCases) {
    EXPECT_EQ(exp_field(c.x, 15, 6), c.e15_6) << c.name;
    EXPECT_EQ(fixed_field(c.x, 20, 13), c.f20_13) << c.name;
  }
}

// The zero before the point is dropped to make room: -0.500000E+00 has 13 characters and fits 12
// columns without it. -0.125 still needs 5 characters as -.125, so 4 columns give asterisks.
TEST(FixedFields, LeadingZeroGivesWayBeforeAsterisks) {
  EXPECT_EQ(fixed_field(0.125, 4, 3), ".125");
  EXPECT_EQ(fixed_field(-0.125, 5, 3), "-.125");
  EXPECT_EQ(fixed_field(-0.125, 4, 3), "****");
  EXPECT_EQ(exp_field(-0.5, 12, 6), "-.500000E+00");
}

TEST(FixedFields, IntegerFields) {
  EXPECT_EQ(int_field(1, 5), "    1");
  EXPECT_EQ(int_field(10000, 5), "10000");
  EXPECT_EQ(int_field(100000, 5), "*****");
  EXPECT_EQ(int_field(-1234, 5), "-1234");
  EXPECT_EQ(int_field(-12345, 5), "*****");
  // Written as a subtraction because 2147483648 does not fit a 32-bit int.
  EXPECT_EQ(int_field(-2147483647 - 1, 11), "-2147483648");
}

TEST(FreeFormat, LineLayout) {
  EXPECT_EQ(FreeLine().text("r1e,r2e= ").num(0.0).num(0.0).str(), " r1e,r2e=  0.0 0.0");
  // After the line's leading blank and the text, an int32 takes twelve columns, so 10000 stands
  // behind seven blanks.
  EXPECT_EQ(FreeLine().text("  kl=").num(std::int32_t{10000}).str(), "   kl=       10000");
  EXPECT_EQ(FreeLine().num(std::int32_t{-7}).num(-0.5).num(1e-300).str(), "           -7 -0.5 1e-300");
  EXPECT_EQ(FreeLine().text(" propagation begin").str(), "  propagation begin");
}

TEST(FreeFormat, FloatsRoundTrip) {
  const double values[] = {
      0.1, 1.0 / 3.0, 219474.64, 6.02214076e23, 4.9e-324, -1.7976931348623157e308, 0.006635630829300336};
  for (double x : values) {
    const std::string s = general_number(x);
    EXPECT_EQ(std::strtod(s.c_str(), nullptr), x) << s;
  }
  // Compared as text, since == cannot tell -0.0 from 0.0 and NaN is unequal to itself.
  EXPECT_EQ(general_number(-0.0), "-0.0");
  EXPECT_EQ(general_number(kNaN), "nan");
}

// Messages and headings quote a value in a few characters, whatever its size.
TEST(ShortFixed, FixedPointUntilTheDigitsWouldRunOn) {
  // 9.99e14 is still written out in full; 1e15 switches to an exponent with at most six
  // significant digits, where decimals no longer counts.
  const struct {
    double x;
    int decimals;
    const char* text;
  } cases[] = {
      {12000.0, 1, "12000.0"},
      {3.8, 2, "3.80"},
      {-0.05, 1, "-0.1"},
      {9.99e14, 0, "999000000000000"},
      {1e15, 1, "1e+15"},
      {-1e300, 1, "-1e+300"},
      {1.7976931348623157e308, 9, "1.79769e+308"},
      {kNaN, 1, "nan"},
      {INFINITY, 1, "inf"},
      {-INFINITY, 2, "-inf"},
  };
  for (const auto& c : cases) EXPECT_EQ(short_fixed(c.x, c.decimals), c.text) << c.x;
}

}  // namespace
}  // namespace wexla
