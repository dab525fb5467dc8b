/*
 * Pins the exact text of the header and level lines, and the count of lines with overflowed fields
 * that write_levels() returns.
 */
#include "report/writer.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace wexla {
namespace {

TEST(Report, HeaderLines) {
  EXPECT_EQ(kl_line(10000), "   kl=       10000");
  EXPECT_EQ(kl_line(-5), "   kl=          -5");
  EXPECT_EQ(completion_line(10000, 0), " kl,ierr=       10000           0");
  EXPECT_EQ(completion_line(0, 0), " kl,ierr=           0           0");
}

TEST(Report, LevelLinesFollowI7F20_12E15_6) {
  struct Case {
    int i;
    double energy, z1, z2, z3;
    std::string line;
  };
  // -9.9999996e-3 shows the carry: its mantissa 0.99999996 rounds up to 1.000000, so it is written
  // as 0.100000E-01. 1e-120 is 0.1 times 1e-119, and three exponent digits push out the E.
  const Case cases[] = {
      {1, 4637.5216823, 0.123456789, -0.5, 0.0,
       "      1   4637.521682300000   0.123457E+00  -0.500000E+00   0.000000E+00"},
      {10000, -12.25, 1e-120, 1.0, -9.9999996e-3,
       "  10000    -12.250000000000   0.100000-119   0.100000E+01  -0.100000E-01"},
      // Too wide for F20.12: asterisks.
      {3, 1.5e9, 1, 1, 1, "      3********************   0.100000E+01   0.100000E+01   0.100000E+01"},
  };
  for (const auto& c : cases) {
    const auto line = level_line(c.i, c.energy, c.z1, c.z2, c.z3);
    EXPECT_EQ(line, c.line);
    EXPECT_EQ(line.size(), 72u);
  }
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // NaN must fill its fields too, or the columns after it would shift.
  EXPECT_EQ(level_line(2, nan, nan, nan, nan).size(), 72u);
}

TEST(Report, WritesOneLevelLinePerEigenvalue) {
  const std::vector<double> energy = {1.0, 2.0};
  const std::vector<double> z = {0.5, 0.25, -0.5, 0.75, 2.0, 3.0};  // ld 2, columns 1..3
  StringSink sink;
  write_levels(sink, 2, energy, ColMajorView<const double>(std::span<const double>(z), 2));
  ASSERT_EQ(sink.lines.size(), 2u);
  // Row 2 of the column-major z takes its elements 1, 3 and 5, counted from 0: 0.25, 0.75 and 3.0.
  EXPECT_EQ(sink.lines[1], level_line(2, 2.0, 0.25, 0.75, 3.0));
  EXPECT_EQ(write_levels(sink, 2, energy, ColMajorView<const double>(std::span<const double>(z), 2)).lines, 0);
  StringSink none;
  // kl sets the number of lines, not the size of energy, which is 2 here.
  write_levels(none, 0, energy, ColMajorView<const double>(std::span<const double>(z), 2));
  EXPECT_TRUE(none.lines.empty());
}

// The writer tells which lines hold asterisks, so that wexla-2 can say so.
TEST(Report, LinesWithNumbersTooWideForTheirFieldAreCounted) {
  struct Case {
    const char* what;
    std::vector<double> energy;
    int lines, first;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // first is the level index from 1, and 0 when all fit. 1e7 needs 8 + 1 + 12 = 21 characters, one
  // too many; -999999.5 needs exactly 20.
  const Case cases[] = {
      {"all fit", {-999999.5, 0.0, 9999999.5}, 0, 0},
      {"too high", {1.0, 1e7, 2e10}, 2, 2},
      {"too low", {-1e6, 5.0, 6.0}, 1, 1},
      {"NaN is written, not starred", {nan, 1.0, 2.0}, 0, 0},
      {"1e300", {1e300, 1e300, 1e300}, 3, 1},
  };
  const std::vector<double> z(9, 0.5);
  for (const Case& c : cases) {
    StringSink sink;
    const FieldOverflow o = write_levels(sink, 3, c.energy, ColMajorView<const double>(std::span<const double>(z), 3));
    EXPECT_EQ(o.lines, c.lines) << c.what;
    EXPECT_EQ(o.first, c.first) << c.what;
    int starred = 0;
    // Adds 0 or 1 per line, so it counts lines and not fields.
    for (const std::string& line : sink.lines) starred += line.find('*') != std::string::npos;
    EXPECT_EQ(starred, c.lines) << c.what;
  }
}

}  // namespace
}  // namespace wexla
