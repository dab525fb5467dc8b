/*
 * Takes the largest magnitude of a tridiagonal matrix, turns its binary exponent into a scaling
 * exponent, and applies or undoes that with ldexp.
 */
#include "wexla-2/tiny_matrix.h"

#include <cmath>

namespace wexla {

int scale_up_tiny(int n, std::span<double> d, std::span<double> e) {
  double largest = 0.0;
  for (int i = 1; i <= n; ++i) {
    const double a = std::fabs(d[i - 1]);
    const double b = i >= 2 ? std::fabs(e[i - 1]) : 0.0;
    if (!std::isfinite(a) || !std::isfinite(b)) return 0;
    if (a > largest) largest = a;
    if (b > largest) largest = b;
  }
  if (largest == 0.0 || largest >= std::ldexp(1.0, kTinyExponent)) return 0;
  // ilogb is negative here, so s is positive: a largest entry of 3 * 2^-1050 has exponent -1049,
  // giving s = 1049 and a scaled value of 1.5.
  const int s = -std::ilogb(largest);  // 2^s * largest lies in [1, 2)
  for (int i = 1; i <= n; ++i) {
    d[i - 1] = std::ldexp(d[i - 1], s);
    if (i >= 2) e[i - 1] = std::ldexp(e[i - 1], s);
  }
  return s;
}

void scale_down(int n, std::span<double> d, int s) {
  if (s == 0) return;
  for (int i = 1; i <= n; ++i) d[i - 1] = std::ldexp(d[i - 1], -s);
}

}  // namespace wexla
