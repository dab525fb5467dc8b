#pragma once
// The implicit QL iteration shared by imtql1 and imtql2 (internal to them).
//
// Before the sweep the off-diagonal is moved down one place (e(i) couples rows
// i and i+1, e(n) = 0); then ql_settle is called for l = 1..n in turn.
#include <cmath>
#include <span>

#include "wexla-2/pythag.h"

namespace wexla::detail {

inline constexpr int kMaxQlIterations = 30;

// e(i-1) <- e(i) for i = 2..n, then e(n) <- 0. Requires n >= 1.
inline void ql_shift_offdiagonal(int n, std::span<double> e) {
  for (int i = 2; i <= n; ++i) e[i - 2] = e[i - 1];
  e[n - 1] = 0.0;
}

// Iterates on eigenvalue l until an off-diagonal element e(m), m >= l, is
// negligible at m = l (returns true: d(l) has converged) or until 30 iterations
// have run or d(l) has become NaN (returns false: d(l) keeps its present
// value). Every plane rotation of rows i and i+1 with sine sn and cosine cs is
// also handed to rotate(i, sn, cs), in the order of the sweep.
template <class Rotate>
bool ql_settle(int l, int n, std::span<double> dv, std::span<double> ev, Rotate&& rotate) {
  double* const d0 = dv.data();
  double* const e0 = ev.data();
  const auto d = [d0](int i) -> double& { return d0[i - 1]; };  // 1-based
  const auto e = [e0](int i) -> double& { return e0[i - 1]; };
  int j = 0;
  for (;;) {
    // Look for a negligible off-diagonal element: adding it leaves tst1 unchanged.
    int m = l;
    for (; m < n; ++m) {
      const double tst1 = std::fabs(d(m)) + std::fabs(d(m + 1));
      const double tst2 = tst1 + std::fabs(e(m));
      if (tst2 == tst1) break;
    }
    double p = d(l);
    if (m == l) return true;
    if (j == kMaxQlIterations) return false;
    ++j;
    // Implicit shift from the leading 2 x 2 block; r takes the sign bit of g.
    double g = (d(l + 1) - p) / (2.0 * e(l));
    double r = pythag(g, 1.0);
    g = d(m) - p + e(l) / (g + std::copysign(r, g));
    double sn = 1.0;
    double cs = 1.0;
    p = 0.0;
    // Chase the bulge from row m up to row l.
    bool underflow = false;
    for (int i = m - 1; i >= l; --i) {
      const double f = sn * e(i);
      const double b = cs * e(i);
      r = pythag(f, g);
      e(i + 1) = r;
      if (r == 0.0) {
        // Recovery from underflow: deflate at i + 1 and look again.
        d(i + 1) = d(i + 1) - p;
        e(m) = 0.0;
        underflow = true;
        break;
      }
      sn = f / r;
      cs = g / r;
      g = d(i + 1) - p;
      r = (d(i) - g) * sn + 2.0 * cs * b;
      p = sn * r;
      d(i + 1) = g + p;
      g = cs * r - b;
      rotate(i, sn, cs);
    }
    if (underflow) continue;
    d(l) = d(l) - p;
    e(l) = g;
    e(m) = 0.0;
    // A NaN in the block (an input NaN, or inf - inf after an overflow) has
    // reached d(l) and every row of the chase. No iteration turns a NaN back
    // into a number, and the values after l meet the same NaN in their own
    // sweeps, so d(l) is given up now instead of after 29 more chases of the
    // whole block (which made a NaN matrix of order 10000 take minutes).
    if (std::isnan(d(l))) return false;
  }
}

}  // namespace wexla::detail
