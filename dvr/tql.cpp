#include "dvr/tql.h"

#include <cassert>
#include <cmath>
#include <utility>

#include "common/col_major.h"
#include "common/fatal.h"

namespace wexla {
namespace {

constexpr double kReflectionTolerance = 1e-20;
constexpr double kRelativeTolerance = 1e-12;
constexpr int kMaxIterations = 50;

void check_sizes([[maybe_unused]] int nd, [[maybe_unused]] int n, [[maybe_unused]] std::span<double> a,
                 [[maybe_unused]] std::span<double> d, [[maybe_unused]] std::span<double> e) {
  assert(n >= 1 && nd >= n);
  assert(a.size() >= static_cast<std::size_t>(n - 1) * nd + n);
  assert(d.size() >= static_cast<std::size_t>(n) && e.size() >= static_cast<std::size_t>(n));
}

}  // namespace

void tred2(int nd, int n, std::span<double> a, std::span<double> d, std::span<double> e) {
  check_sizes(nd, n, a, d, e);
  const ColMajorView m(a, nd);
  auto dv = [&](int i) -> double& { return d[i - 1]; };
  auto ev = [&](int i) -> double& { return e[i - 1]; };

  // Householder reflections, last row first; row i of the lower triangle keeps
  // the reflection vector u, column i above the diagonal keeps u/h.
  for (int i = n; i >= 2; --i) {
    const int l = i - 2;
    double f = m(i, i - 1);
    double g = 0.0;
    for (int k = 1; k <= l; ++k) g = g + m(i, k) * m(i, k);
    double h;
    if (g - kReflectionTolerance <= 0.0) {
      ev(i) = f;
      h = 0.0;
    } else {
      h = g + f * f;
      g = f >= 0.0 ? -std::sqrt(h) : std::sqrt(h);
      ev(i) = g;
      h = h - f * g;
      m(i, i - 1) = f - g;
      f = 0.0;
      for (int j = 1; j <= i - 1; ++j) {
        m(j, i) = m(i, j) / h;
        g = 0.0;
        for (int k = 1; k <= j; ++k) g = g + m(j, k) * m(i, k);
        for (int k = j + 1; k <= i - 1; ++k) g = g + m(k, j) * m(i, k);
        ev(j) = g / h;
        f = f + g * m(j, i);
      }
      const double hh = f / (h + h);
      for (int j = 1; j <= i - 1; ++j) {
        f = m(i, j);
        g = ev(j) - hh * f;
        ev(j) = g;
        for (int k = 1; k <= j; ++k) m(j, k) = m(j, k) - f * ev(k) - g * m(i, k);
      }
    }
    dv(i) = h;
  }
  dv(1) = 0.0;
  ev(1) = 0.0;

  // Accumulate the transformation in place, first row first.
  for (int i = 1; i <= n; ++i) {
    const int l = i - 1;
    if (dv(i) != 0.0) {
      for (int j = 1; j <= l; ++j) {
        double g = 0.0;
        for (int k = 1; k <= l; ++k) g = g + m(i, k) * m(k, j);
        for (int k = 1; k <= l; ++k) m(k, j) = m(k, j) - g * m(k, i);
      }
    }
    dv(i) = m(i, i);
    m(i, i) = 1.0;
    for (int j = 1; j <= l; ++j) {
      m(i, j) = 0.0;
      m(j, i) = 0.0;
    }
  }
}

void tql(int nd, int n, std::span<double> a, std::span<double> d, std::span<double> e) {
  check_sizes(nd, n, a, d, e);
  tred2(nd, n, a, d, e);

  const ColMajorView z(a, nd);
  auto dv = [&](int i) -> double& { return d[i - 1]; };
  auto ev = [&](int i) -> double& { return e[i - 1]; };

  // e(i) now couples rows i and i + 1; e(n) = 0 stops every search for a
  // negligible element.
  for (int i = 2; i <= n; ++i) ev(i - 1) = ev(i);
  ev(n) = 0.0;
  double f = 0.0;  // accumulated shift
  double b = 0.0;  // tolerance, never decreasing

  for (int l = 1; l <= n; ++l) {
    const double hl = kRelativeTolerance * (std::fabs(dv(l)) + std::fabs(ev(l)));
    if (b < hl) b = hl;
    // First negligible element from l on; e(n) = 0 ends the search at n at the
    // latest (the bound keeps a NaN in e(n) from running past the array).
    int m = l;
    while (m < n && !(std::fabs(ev(m)) - b <= 0.0)) ++m;
    if (m != l) {
      for (int iteration = 1;; ++iteration) {
        // Shift: the eigenvalue of the leading 2 x 2 block nearer to d(l).
        double g = dv(l);
        double p = (dv(l + 1) - g) / (ev(l) + ev(l));
        double r = std::sqrt(p * p + 1.0);
        const double shift = p < 0.0 ? g - ev(l) / (p - r) : g - ev(l) / (p + r);
        for (int i = l; i <= n; ++i) dv(i) = dv(i) - shift;
        f = f + shift;

        // QL sweep from the bottom of the block, rotating the eigenvectors along.
        p = dv(m);
        double c = 1.0;
        double s = 0.0;
        for (int i = m - 1; i >= l; --i) {
          g = c * ev(i);
          const double h = c * p;
          if (std::fabs(p) - std::fabs(ev(i)) >= 0.0) {
            const double t = ev(i) / p;
            r = std::sqrt(t * t + 1.0);
            ev(i + 1) = s * p * r;
            s = t / r;
            c = 1.0 / r;
          } else {
            const double t = p / ev(i);
            r = std::sqrt(t * t + 1.0);
            ev(i + 1) = s * ev(i) * r;
            s = 1.0 / r;
            c = t / r;
          }
          p = c * dv(i) - s * g;
          dv(i + 1) = h + s * (c * g + s * dv(i));
          double* zi = &z(1, i);
          double* zi1 = &z(1, i + 1);
          for (int k = 0; k < n; ++k) {
            const double w = zi1[k];
            zi1[k] = s * zi[k] + c * w;
            zi[k] = c * zi[k] - s * w;
          }
        }
        ev(l) = s * p;
        dv(l) = c * p;
        // Converged when e(l) is negligible by the same test as the search for
        // m; a NaN is never negligible, so it ends in the stop below instead of
        // passing into the eigenvalues as if converged.
        if (std::fabs(ev(l)) - b <= 0.0) break;
        if (iteration == kMaxIterations) stop("  FAIL");
      }
    }
    dv(l) = dv(l) + f;
  }

  // Selection sort, ascending; a later value moves ahead only when strictly smaller.
  for (int i = 1; i <= n; ++i) {
    int k = i;
    double p = dv(i);
    for (int j = i + 1; j <= n; ++j) {
      if (dv(j) < p) {
        k = j;
        p = dv(j);
      }
    }
    if (k != i) {
      dv(k) = dv(i);
      dv(i) = p;
      for (int j = 1; j <= n; ++j) std::swap(z(j, i), z(j, k));
    }
  }
}

}  // namespace wexla
