/*
 * Compares the portable math functions with the C library on random arguments, then checks exact
 * results at special points. The comparison walks a table of ranges, draws arguments in each and
 * keeps the worst distance, counted in units in the last place. Special points are tested apart
 * because random draws would hardly hit them.
 */
#include "common/portable_math.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

namespace wexla {
namespace {

// Distance in units in the last place between two finite doubles of one sign.
std::int64_t ulps(double a, double b) {
  // Also catches 0.0 against -0.0, which are equal although their bits differ.
  if (a == b) return 0;
  // Finite doubles of one sign have bit patterns ordered like their magnitudes, so neighbours
  // differ by 1 as integers.
  const auto ia = std::bit_cast<std::int64_t>(a);
  const auto ib = std::bit_cast<std::int64_t>(b);
  // Opposite signs give the largest distance, which no limit in the table admits.
  if ((ia < 0) != (ib < 0)) return std::numeric_limits<std::int64_t>::max();
  return ia > ib ? ia - ib : ib - ia;
}

struct Range {
  const char* name;
  double (*mine)(double);
  double (*libm)(double);
  double lo, hi;
  std::int64_t max_ulps;  // against the C library, itself within about 1 ulp
  // Near the zeros of sin and cos the reduction's absolute error is what counts.
  bool absolute_near_zero = false;
};

// The standard functions are overloaded; these wrappers give the table one plain double(double)
// pointer each.
double libm_exp(double x) { return std::exp(x); }
double libm_sin(double x) { return std::sin(x); }
double libm_cos(double x) { return std::cos(x); }
double libm_tanh(double x) { return std::tanh(x); }
double libm_acos(double x) { return std::acos(x); }

// The ranges the system uses (bond exponentials, the surface's switching
// factor, the sine grids up to 300 pi, bond angles) and the edges of each method.
const Range kRanges[] = {
    {"exp small", portable::exp, libm_exp, -1.0, 1.0, 2},
    {"exp wide", portable::exp, libm_exp, -700.0, 700.0, 2},
    {"exp subnormal results", portable::exp, libm_exp, -745.0, -708.5, 2},
    {"sin first turn", portable::sin, libm_sin, -3.2, 3.2, 2, true},
    {"sin up to 300 pi", portable::sin, libm_sin, 0.0, 1000.0, 2, true},
    {"cos bond angles", portable::cos, libm_cos, 0.0, 3.1415926535897931, 2, true},
    {"cos up to 300 pi", portable::cos, libm_cos, -1000.0, 1000.0, 2, true},
    {"tanh switching factor", portable::tanh, libm_tanh, 0.0, 0.6, 2},
    {"tanh wide", portable::tanh, libm_tanh, -25.0, 25.0, 3},
    {"acos", portable::acos, libm_acos, -1.0, 1.0, 2},
    {"acos near 1", portable::acos, libm_acos, 0.999, 1.0, 2},
    {"acos near -1", portable::acos, libm_acos, -1.0, -0.999, 2},
};

TEST(PortableMath, AgreesWithTheCLibraryToAnUlpOrTwo) {
  // A fixed seed repeats the same draws on every run with the same library, so a failure can be
  // reproduced.
  std::mt19937_64 gen(20261218);
  for (const auto& r : kRanges) {
    std::uniform_real_distribution<double> dist(r.lo, r.hi);
    std::int64_t worst = 0;
    double at = 0.0;
    for (int n = 0; n < 200000; ++n) {
      const double x = dist(gen);
      const double a = r.mine(x);
      const double b = r.libm(x);
      // Where the library's result is below 1e-8, a difference under 1e-24 counts as 0 and a
      // larger one as 99, above every limit in the table.
      const std::int64_t d =
          r.absolute_near_zero && std::fabs(b) < 1e-8 ? (std::fabs(a - b) < 1e-24 ? 0 : 99) : ulps(a, b);
      if (d > worst) {
        worst = d;
        at = x;
      }
    }
    EXPECT_LE(worst, r.max_ulps) << r.name << " at x = " << at;
  }
}

TEST(PortableMath, SpecialPoints) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(portable::exp(0.0), 1.0);
  EXPECT_LE(ulps(portable::exp(1.0), 2.718281828459045), 1);
  // The largest double is about e^709.78, so 710 overflows. At the other end e^-745 still rounds
  // to the smallest subnormal, while e^-746 is less than half of it and gives 0.
  EXPECT_EQ(portable::exp(710.0), inf);
  EXPECT_EQ(portable::exp(-746.0), 0.0);
  EXPECT_EQ(portable::exp(-inf), 0.0);
  EXPECT_GT(portable::exp(-745.0), 0.0);
  EXPECT_EQ(portable::sin(0.0), 0.0);
  // The sign bit is tested because -0.0 == 0.0 would pass either way.
  EXPECT_TRUE(std::signbit(portable::sin(-0.0)));
  EXPECT_EQ(portable::cos(0.0), 1.0);
  EXPECT_EQ(portable::sin(1.5707963267948966), 1.0);
  EXPECT_EQ(portable::acos(1.0), 0.0);
  EXPECT_EQ(portable::acos(-1.0), 3.141592653589793);
  EXPECT_EQ(portable::acos(0.0), 1.5707963267948966);
  EXPECT_EQ(portable::tanh(0.0), 0.0);
  EXPECT_TRUE(std::signbit(portable::tanh(-0.0)));
  // 1 - tanh(30) is about 2e-26, far below the spacing of doubles near 1.
  EXPECT_EQ(portable::tanh(30.0), 1.0);
  EXPECT_EQ(portable::tanh(-30.0), -1.0);
  for (double x : {nan, inf, -inf}) {
    EXPECT_TRUE(std::isnan(portable::sin(x))) << x;
    EXPECT_TRUE(std::isnan(portable::cos(x))) << x;
  }
  EXPECT_TRUE(std::isnan(portable::exp(nan)));
  EXPECT_TRUE(std::isnan(portable::tanh(nan)));
  EXPECT_TRUE(std::isnan(portable::acos(nan)));
  // The next double above 1 is already outside the domain and must give NaN, not be clamped to 1.
  EXPECT_TRUE(std::isnan(portable::acos(1.0000000000000002)));
  EXPECT_TRUE(std::isnan(portable::acos(-1.0000000000000002)));
}

}  // namespace
}  // namespace wexla
