/*
 * Fills the grid points first and then the matrix, whose elements follow from i, j and N alone and
 * do not read the points. Each off-diagonal element is computed once and stored in both triangles.
 */
#include "dvr/kinet.h"

#include <cassert>
#include <cmath>
#include <cstdint>

#include "common/col_major.h"
#include "common/portable_math.h"

namespace wexla {

void kinet(int n, double a, double b, int nd, std::span<double> t, std::span<double> x, double xmass) {
  constexpr double pi = 3.141592653589793;
  constexpr double pi2 = 9.869604401089358;  // its own constant, not pi * pi
  assert(n >= 1 && nd >= n);
  assert(x.size() >= static_cast<std::size_t>(n));

  const int big_n = n + 1;
  const double len = b - a;
  const double h = len / big_n;

  x[0] = a + h;
  for (int i = 2; i <= n; ++i) x[i - 1] = x[i - 2] + h;

  const double d = (4.0 * xmass) * (len * len);
  // 2N^2 + 1 and 2N in integers (64 bits: no overflow for any n a caller can store).
  const std::int64_t n64 = big_n;
  const double diag_head = static_cast<double>(2 * n64 * n64 + 1) / 3.0;
  const double two_n = static_cast<double>(2 * n64);

  const ColMajorView tm(t, nd);
  for (int i = 1; i <= n; ++i) {
    const double si = portable::sin((i * pi) / big_n);
    // For n = 1, N = 2: (9/3 - 1) pi2 / d = pi2 / (2 m L^2), the lowest box level.
    tm(i, i) = ((diag_head - 1.0 / (si * si)) * pi2) / d;
    // With j < i, both i - j and i + j lie strictly between 0 and 2N, so neither sine below is
    // zero.
    for (int j = 1; j < i; ++j) {
      const double sm = portable::sin(((i - j) * pi) / two_n);
      const double sp = portable::sin(((i + j) * pi) / two_n);
      const double sign = (i - j) % 2 == 0 ? 1.0 : -1.0;
      const double tij = (((1.0 / (sm * sm) - 1.0 / (sp * sp)) * pi2) * sign) / d;
      tm(i, j) = tij;
      tm(j, i) = tij;
    }
  }
}

}  // namespace wexla
