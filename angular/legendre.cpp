#include "angular/legendre.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <vector>

namespace wexla {
namespace {

// Pbar_0^0: one unit in the last place below the double nearest to 1/sqrt(2).
constexpr double kPbar00 = 0.7071067811865475;
// sqrt(3/2), the factor of Pbar_1^0 = sqrt(3/2) x.
constexpr double kSqrt1p5 = 1.224744871391589;

constexpr int kTableDegree = 120;  // nlp fills every computed order up to this degree
constexpr int kTableOrders = 8;    // orders 0 .. 7

// x^m by repeated squaring (right-to-left binary powers).
double integer_power(double x, int m) {
  unsigned k = m < 0 ? 0u - static_cast<unsigned>(m) : static_cast<unsigned>(m);
  double y = (k & 1u) != 0 ? x : 1.0;
  while ((k >>= 1) != 0) {
    x = x * x;
    if ((k & 1u) != 0) y = y * x;
  }
  return m < 0 ? 1.0 / y : y;
}

// a_l^m = sqrt((l^2 - m^2) / ((2l - 1)(2l + 1))), the coupling of degrees l - 1
// and l in x Pbar_l^m. The integers are exact as doubles.
double recursion_coefficient(int l, int m) {
  const double dl = l;
  const double dm = m;
  return std::sqrt((dl * dl - dm * dm) / ((2.0 * dl - 1.0) * (2.0 * dl + 1.0)));
}

}  // namespace

void sylm(int /*nd*/, int n, int m, double x, std::span<double> p) {
  assert(m >= 0);
  assert(p.size() >= static_cast<std::size_t>(std::max(n, 1)) + 1);

  double p0 = kPbar00;
  if (m != 0) {
    const double s = std::sqrt(1.0 - x * x);
    double f = 1.0;
    for (int i = 1; i <= m; ++i) f = f * std::sqrt((2.0 * i - 1.0) / (2.0 * i));
    const double phase = m % 2 == 0 ? 1.0 : -1.0;
    p0 = integer_power(s, m) * (phase * std::sqrt((2.0 * m + 1.0) * 0.5) * f);
  }
  p[0] = p0;
  p[1] = x * p0 / recursion_coefficient(m + 1, m);
  for (int k = 0; k <= n - 2; ++k) {
    const int l = m + k + 1;
    p[k + 2] = (x * p[k + 1] - recursion_coefficient(l, m) * p[k]) / recursion_coefficient(l + 1, m);
  }
}

void nlp(int lmax, int n, double x, std::span<double> out, int M) {
  assert(lmax >= kTableDegree);
  assert(M >= 0 && M < kTableOrders);
  assert(n <= 0 || (M + n - 1 <= kTableDegree && out.size() >= static_cast<std::size_t>(n)));

  // T(l, mu), degree fastest. Never shorter than degree 120, which the loops reach.
  const std::size_t rows = static_cast<std::size_t>(std::max(lmax, kTableDegree)) + 1;
  std::vector<double> table(rows * kTableOrders);
  auto T = [&table, rows](int l, int mu) -> double& {
    assert(l >= 0 && static_cast<std::size_t>(l) < rows && mu >= 0 && mu < kTableOrders);
    return table[static_cast<std::size_t>(l) + rows * static_cast<std::size_t>(mu)];
  };

  const double e = 1.0 - x * x;
  T(0, 0) = kPbar00;
  T(1, 0) = x * kSqrt1p5;
  T(1, 1) = std::sqrt(0.75 * e);
  T(2, 1) = std::sqrt(15.0 * e * 0.25) * x;

  for (int l = 1; l <= kTableDegree - 1; ++l) {
    const double dl = l;
    T(l + 1, 0) = (x * T(l, 0) - (dl / std::sqrt((2.0 * dl - 1.0) * (2.0 * dl + 1.0))) * T(l - 1, 0)) /
                  ((dl + 1.0) / std::sqrt((2.0 * dl + 3.0) * (2.0 * dl + 1.0)));
  }

  if (M >= 1) {
    for (int l = 2; l <= kTableDegree - 1; ++l) {
      const double dl = l;
      const double down = std::sqrt((dl - 1.0) * (dl + 1.0) / ((2.0 * dl - 1.0) * (2.0 * dl + 1.0)));
      const double up = std::sqrt(dl * (dl + 2.0) / ((2.0 * dl + 3.0) * (2.0 * dl + 1.0)));
      T(l + 1, 1) = (x * T(l, 1) - down * T(l - 1, 1)) / up;
    }
  }

  if (M >= 2) {
    const double s = std::sqrt(e);
    // Step the order up at the two degrees that start the recursion of order M.
    for (const int L : {M, M + 1}) {
      for (int mu = 1; mu <= M - 1; ++mu) {
        const double a = L + mu + 1;  // L + mu + 1
        const double b = L - mu;      // L - mu
        const double t = std::sqrt(a * b);
        const double u = std::sqrt((b + 1.0) * (a - 1.0) / (a * b));
        T(L, mu + 1) = (2.0 * mu * x / t * T(L, mu) - u * s * T(L, mu - 1)) / s;
      }
    }
    const double dm = M;
    for (int l = M + 1; l <= kTableDegree - 1; ++l) {
      const double dl = l;
      const double down = std::sqrt((dl + dm) * (dl - dm) / ((2.0 * dl - 1.0) * (2.0 * dl + 1.0)));
      const double up = std::sqrt((dl - dm + 1.0) * (dl + dm + 1.0) / ((2.0 * dl + 3.0) * (2.0 * dl + 1.0)));
      T(l + 1, M) = (x * T(l, M) - down * T(l - 1, M)) / up;
    }
  }

  for (int j = 0; j < n; ++j) out[static_cast<std::size_t>(j)] = T(M + j, M);
}

}  // namespace wexla
