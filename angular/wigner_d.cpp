/*
 * Turns an angle, or its cosine, into a column-major matrix of rotation elements. Both public
 * functions reduce their argument to the half-angle cosine and sine and hand them to one filling
 * routine, which runs the recursion once for each index pair in a quarter of the matrix and
 * spreads the result by symmetry. No state outlives a call.
 */
#include "angular/wigner_d.h"

#include <cassert>
#include <cmath>
#include <cstddef>

namespace wexla {
namespace {

// d^J_{m1 m2} for m1 >= |m2| by the recursion in j from j = m1.
double recursion(int J, int m1, int m2, double c, double s) {
  double binomial = 1.0;
  // For m1 = 1, m2 = 0 the product is sqrt(2), and the start value sqrt(2) c (-s) equals
  // -sin(beta)/sqrt(2).
  for (int i = 1; i <= m1 - m2; ++i) binomial = binomial * std::sqrt(static_cast<double>(m1 + m2 + i) / i);
  double power = 1.0;
  for (int i = 0; i < m1 + m2; ++i) power = power * c;
  for (int i = 0; i < m1 - m2; ++i) power = power * -s;
  double value = binomial * power;
  double previous = 0.0;
  const bool upper_half = c >= std::abs(s);  // cos beta >= 0
  const double two_s2 = 2.0 * (s * s), two_c2 = 2.0 * (c * c);
  const double a2 = static_cast<double>(m1) * m1, b2 = static_cast<double>(m2) * m2;
  const double mm = static_cast<double>(m1) * m2;
  for (int j = m1 + 1; j <= J; ++j) {
    const double dj = j;
    const double jj = dj * (dj - 1.0);
    double cos_minus_r;
    if (upper_half) {
      cos_minus_r = (jj == 0.0 ? 1.0 : (jj - mm) / jj) - two_s2;
    } else {
      cos_minus_r = two_c2 - (jj == 0.0 ? 1.0 : (jj + mm) / jj);
    }
    const double lead = dj * (2.0 * dj - 1.0) / std::sqrt((dj * dj - a2) * (dj * dj - b2));
    double next = cos_minus_r * value;
    // At the first step the previous term has no weight, and for m1 = 0 its coefficient would be
    // 0/0, turning the element into NaN.
    if (j - 1 > m1) {
      const double dl = dj - 1.0;
      next = next - std::sqrt((dl * dl - a2) * (dl * dl - b2)) / (dl * (2.0 * dj - 1.0)) * previous;
    }
    previous = value;
    value = lead * next;
  }
  return value;
}

void fill(int J, double c, double s, std::span<double> d) {
  assert(J >= 0 && J <= kMaxWignerJ);
  const int size = 2 * J + 1;
  assert(d.size() >= static_cast<std::size_t>(size) * size);
  auto at = [&](int mp, int m) -> double& {
    return d[static_cast<std::size_t>(mp + J) + static_cast<std::size_t>(size) * (m + J)];
  };
  // Where m2 = m1 or m2 = -m1 some of the four targets coincide; m1 - m2 is then even, so the
  // repeated writes agree.
  for (int m1 = 0; m1 <= J; ++m1)
    for (int m2 = -m1; m2 <= m1; ++m2) {
      const double v = recursion(J, m1, m2, c, s);
      const double sign = (m1 - m2) % 2 == 0 ? 1.0 : -1.0;
      at(m1, m2) = v;
      at(-m2, -m1) = v;         // d_{M'M} = d_{-M,-M'}
      at(m2, m1) = sign * v;    // d_{M'M} = (-1)^{M'-M} d_{MM'}
      at(-m1, -m2) = sign * v;  // both
    }
}

}  // namespace

void wigner_d(int J, double beta, std::span<double> d) { fill(J, std::cos(0.5 * beta), std::sin(0.5 * beta), d); }

void wigner_d_cos(int J, double x, std::span<double> d) {
  assert(x >= -1.0 && x <= 1.0);
  fill(J, std::sqrt(0.5 * (1.0 + x)), std::sqrt(0.5 * (1.0 - x)), d);
}

}  // namespace wexla
