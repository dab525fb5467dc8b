#pragma once
// Plain reference loops of the carried-row implicit QL sweep and its pythag,
// written independently of the production routines: raw 1-based arrays, no
// watch, no shared helpers. The bit-for-bit reference of the tests and the speed
// baseline of the benchmark.
#include <algorithm>
#include <cmath>

namespace wexla::plain {

inline double pythag(double a, double b) {
  double p = std::max(std::fabs(a), std::fabs(b));
  if (p == 0.0) return std::fabs(a) + std::fabs(b);  // 0 for two zeros, NaN for a zero and a NaN
  double r = std::min(std::fabs(a), std::fabs(b)) / p;
  r = r * r;
  if (std::isnan(r)) return r;  // a NaN argument or inf / inf: the loop would never end
  for (;;) {
    const double t = 4.0 + r;
    if (t == 4.0) return p;
    const double s = r / t;
    const double u = 1.0 + 2.0 * s;
    p = u * p;
    r = (s / u) * (s / u) * r;
  }
}

// d[0..n-1], e[0..n-1], z column-major with leading dimension nm, nadd + 2 columns.
inline void imtql2(int nadd, int nm, int n, double* d, double* e, double* z) {
  if (n == 1) return;
  const int ncol = nadd + 2;
  auto D = [&](int i) -> double& { return d[i - 1]; };
  auto E = [&](int i) -> double& { return e[i - 1]; };
  auto Z = [&](int i, int j) -> double& { return z[(i - 1) + static_cast<long>(nm) * (j - 1)]; };
  for (int i = 2; i <= n; ++i) E(i - 1) = E(i);
  E(n) = 0.0;
  for (int l = 1; l <= n; ++l) {
    int j = 0;
  again:
    int m;
    for (m = l; m < n; ++m) {
      const double tst1 = std::fabs(D(m)) + std::fabs(D(m + 1));
      const double tst2 = tst1 + std::fabs(E(m));
      if (tst2 == tst1) break;
    }
    double p = D(l);
    if (m == l) continue;
    if (j == 30) continue;
    j = j + 1;
    double g = (D(l + 1) - p) / (2.0 * E(l));
    double r = pythag(g, 1.0);
    g = D(m) - p + E(l) / (g + (std::signbit(g) ? -r : r));
    double s = 1.0;
    double c = 1.0;
    p = 0.0;
    for (int i = m - 1; i >= l; --i) {
      double f = s * E(i);
      const double b = c * E(i);
      r = pythag(f, g);
      E(i + 1) = r;
      if (r == 0.0) {
        D(i + 1) = D(i + 1) - p;
        E(m) = 0.0;
        goto again;
      }
      s = f / r;
      c = g / r;
      g = D(i + 1) - p;
      r = (D(i) - g) * s + 2.0 * c * b;
      p = s * r;
      D(i + 1) = g + p;
      g = c * r - b;
      for (int k = 1; k <= ncol; ++k) {
        f = Z(i + 1, k);
        Z(i + 1, k) = s * Z(i, k) + c * f;
        Z(i, k) = c * Z(i, k) - s * f;
      }
    }
    D(l) = D(l) - p;
    E(l) = g;
    E(m) = 0.0;
    goto again;
  }
  for (int ii = 2; ii <= n; ++ii) {
    const int i = ii - 1;
    int k = i;
    double p = D(i);
    for (int q = ii; q <= n; ++q) {
      if (D(q) < p) {
        k = q;
        p = D(q);
      }
    }
    if (k == i) continue;
    D(k) = D(i);
    D(i) = p;
    for (int q = 1; q <= ncol; ++q) {
      const double t = Z(i, q);
      Z(i, q) = Z(k, q);
      Z(k, q) = t;
    }
  }
}

}  // namespace wexla::plain
