#include "common/portable_math.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace wexla::portable {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// 1/n! for n = 0..22, nearest doubles.
// clang-format off
constexpr std::array<double, 23> kInvFact = {
    1.0, 1.0, 0.5, 0.16666666666666666, 0.041666666666666664, 0.008333333333333333, 0.001388888888888889,
    0.0001984126984126984, 2.48015873015873e-05, 2.7557319223985893e-06, 2.755731922398589e-07,
    2.505210838544172e-08, 2.08767569878681e-09, 1.6059043836821613e-10, 1.1470745597729725e-11,
    7.647163731819816e-13, 4.779477332387385e-14, 2.8114572543455206e-15, 1.5619206968586225e-16,
    8.22063524662433e-18, 4.110317623312165e-19, 1.9572941063391263e-20, 8.896791392450574e-22};
// clang-format on

// ln 2 split: k * kLn2Hi is exact for |k| < 2^21 (kLn2Hi has 32 significant bits).
constexpr double kLn2Hi = 0.6931471803691238;
constexpr double kLn2Lo = 1.9082149292705877e-10;
constexpr double kInvLn2 = 1.4426950408889634;

// pi/2 in three parts of 33, 33 and 53 bits: k * part is exact for |k| < 2^20.
constexpr double kPio2_1 = 1.5707963267341256;
constexpr double kPio2_2 = 6.077100506303966e-11;
constexpr double kPio2_3 = 2.0222662487959506e-21;
constexpr double kInvPio2 = 0.6366197723675814;

constexpr double kPiHi = 3.141592653589793;
constexpr double kPiLo = 1.2246467991473532e-16;
constexpr double kPio2Hi = 1.5707963267948966;
constexpr double kPio2Lo = 6.123233995736766e-17;

// 2^e for -1022 <= e <= 1023, built from its bits.
double two_pow(int e) { return std::bit_cast<double>(static_cast<std::uint64_t>(e + 1023) << 52); }

// y * 2^k, exactly while the result is normal.
double scale(double y, int k) {
  if (k > 1023) return y * two_pow(1023) * two_pow(k - 1023);
  if (k < -1021) return y * two_pow(k + 1000) * two_pow(-1000);
  return y * two_pow(k);
}

// Taylor polynomials on the reduced ranges, Horner from the highest term down.
// sin r = r + r^3 (-1/3! + r^2 (1/5! - ...)), |r| <= pi/4 (+ rounding).
double sin_kernel(double r) {
  const double r2 = r * r;
  double p = kInvFact[21];
  for (int n = 19; n >= 3; n -= 2) p = p * r2 + ((n / 2) % 2 == 0 ? kInvFact[n] : -kInvFact[n]);
  return r + r * r2 * p;
}

// cos r = 1 - r^2/2 + r^4 (1/4! - r^2 (1/6! - ...)), |r| <= pi/4 (+ rounding).
double cos_kernel(double r) {
  const double r2 = r * r;
  double p = -kInvFact[22];
  for (int n = 20; n >= 4; n -= 2) p = p * r2 + ((n / 2) % 2 == 0 ? kInvFact[n] : -kInvFact[n]);
  return 1.0 - (0.5 * r2 - r2 * r2 * p);
}

// x = q pi/2 + r with |r| <= pi/4 (+ rounding); q taken modulo 4.
struct Reduced {
  int quadrant;
  double r;
};
Reduced reduce(double x) {
  const double kd = std::floor(x * kInvPio2 + 0.5);
  const double r = ((x - kd * kPio2_1) - kd * kPio2_2) - kd * kPio2_3;
  const auto k = static_cast<std::int64_t>(kd);
  return {static_cast<int>(k & 3), r};
}

// tanh x for |x| < 0.55 by its Taylor series x + x^3 (t3 + x^2 (t5 + ...)),
// t_(2n-1) = 2^(2n) (2^(2n) - 1) B_(2n) / (2n)!; the terms fall by at least 0.13
// each, and those beyond x^47 are below 1e-21 of x.
constexpr std::array<double, 23> kTanh = {
    -0.3333333333333333,     0.13333333333333333,    -0.05396825396825397,    0.021869488536155203,
    -0.008863235529902197,   0.003592128036572481,   -0.0014558343870513183,  0.000590027440945586,
    -0.00023912911424355248, 9.691537956929451e-05,  -3.927832388331683e-05,  1.5918905069328964e-05,
    -6.451689215655431e-06,  2.6147711512907546e-06, -1.0597268320104654e-06, 4.294911078273806e-07,
    -1.7406618963571648e-07, 7.054636946400968e-08,  -2.859136662305254e-08,  1.1587644432798853e-08,
    -4.6962953982309016e-09, 1.903336833931276e-09,  -7.713933635359062e-10};
double tanh_small(double x) {
  const double x2 = x * x;
  double p = kTanh[22];
  for (int n = 21; n >= 0; --n) p = p * x2 + kTanh[n];
  return x + x * x2 * p;
}

// asin z for |z| <= 0.5: z + z^3 (a1 + z^2 (a2 + ...)), a_n = (2n)!/(4^n n!^2 (2n+1)).
// clang-format off
constexpr std::array<double, 28> kAsin = {
    0.16666666666666666,   0.075,                 0.044642857142857144,  0.030381944444444444,
    0.022372159090909092,  0.017352764423076924,  0.01396484375,         0.011551800896139705,
    0.009761609529194078,  0.008390335809616815,  0.0073125258735988454, 0.006447210311889649,
    0.005740037670841924,  0.005153309682319905,  0.004660143486915096,  0.004240907093679363,
    0.003880964558837669,  0.0035692053938259347, 0.003297059503473485,  0.0030578216492580306,
    0.002846178401108942,  0.00265787063820729,   0.0024894486782468836, 0.002338091892111975,
    0.0022014739737101384, 0.0020776610325181676, 0.0019650336162772837, 0.0018622264064031275};
// clang-format on
double asin_small(double z) {
  const double z2 = z * z;
  double p = kAsin[27];
  for (int n = 26; n >= 0; --n) p = p * z2 + kAsin[n];
  return z + z * z2 * p;
}

}  // namespace

double exp(double x) {
  if (std::isnan(x)) return x;
  if (x > 709.782712893384) return kInf;
  if (x < -745.1332191019412) return 0.0;
  // x = k ln2 + r, |r| <= ln2/2; e^r = 1 + r + r^2 (1/2! + r (1/3! + ...)).
  const double kd = std::floor(x * kInvLn2 + 0.5);
  const double hi = x - kd * kLn2Hi;
  const double lo = kd * kLn2Lo;
  const double r = hi - lo;
  double p = kInvFact[15];
  for (int n = 14; n >= 2; --n) p = p * r + kInvFact[n];
  const double tail = r * r * p;
  const double y = 1.0 + (hi - (lo - tail));
  return scale(y, static_cast<int>(kd));
}

double sin(double x) {
  if (!std::isfinite(x)) return kNaN;
  if (x == 0.0) return x;  // keeps the sign of zero
  const Reduced red = reduce(x);
  switch (red.quadrant) {
    case 0: return sin_kernel(red.r);
    case 1: return cos_kernel(red.r);
    case 2: return -sin_kernel(red.r);
    default: return -cos_kernel(red.r);
  }
}

double cos(double x) {
  if (!std::isfinite(x)) return kNaN;
  const Reduced red = reduce(x);
  switch (red.quadrant) {
    case 0: return cos_kernel(red.r);
    case 1: return -sin_kernel(red.r);
    case 2: return -cos_kernel(red.r);
    default: return sin_kernel(red.r);
  }
}

double tanh(double x) {
  if (std::isnan(x)) return x;
  const double a = std::fabs(x);
  double t;
  if (a > 22.0) {
    t = 1.0;  // 2/(e^44 + 1) is below half an ulp of 1
  } else if (a >= 0.55) {
    t = 1.0 - 2.0 / (exp(a + a) + 1.0);
  } else {
    t = tanh_small(a);
  }
  return std::copysign(t, x);
}

double acos(double x) {
  if (std::isnan(x)) return x;
  if (x > 1.0 || x < -1.0) return kNaN;
  if (std::fabs(x) <= 0.5) return kPio2Hi - (asin_small(x) - kPio2Lo);
  // Near +-1: acos x = 2 asin(sqrt((1 - x)/2)); 1 - x and 1 + x are exact here.
  if (x > 0.0) return 2.0 * asin_small(std::sqrt((1.0 - x) * 0.5));
  return kPiHi - (2.0 * asin_small(std::sqrt((1.0 + x) * 0.5)) - kPiLo);
}

}  // namespace wexla::portable
