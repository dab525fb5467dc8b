#pragma once
// pythag(a, b): sqrt(a*a + b*b) without overflow or destructive underflow and
// without a square root.
//
// p starts at max(|a|, |b|) and r at (min/max)^2; each pass multiplies p by
// 1 + 2s with s = r / (4 + r) and replaces r by (s / (1 + 2s))^2 * r, which
// converges cubically to p = sqrt(a^2 + b^2). The loop ends when 4 + r rounds
// to 4, about 2.4 passes on the rotations of a QL sweep; each pass costs two
// dependent divisions, which is what bounds the speed of the sweep.
//
// pythag(0, 0) = 0. An infinite argument with a finite one gives +inf. A NaN
// argument, or two infinite ones, would keep 4 + r away from 4 forever: these
// return |a| + |b| (NaN, or +inf) instead of looping. Finite arguments never take
// that exit, so it changes no finite result.
//
// Defined here so that the sweeps of imtql1 and imtql2 inline it.
#include <cmath>

namespace wexla {

inline double pythag(double a, double b) {
  const double fa = std::fabs(a);
  const double fb = std::fabs(b);
  double p = fa < fb ? fb : fa;
  const double q = fa < fb ? fa : fb;
  if (p == 0.0) return fa + fb;  // 0 for two zeros, NaN for zero and NaN
  const double x = q / p;
  double r = x * x;
  if (!(r <= 1.0)) return fa + fb;  // NaN: a NaN argument, or inf / inf
  for (;;) {
    const double t = 4.0 + r;
    if (t == 4.0) return p;
    const double s = r / t;
    const double u = 1.0 + 2.0 * s;
    p = u * p;
    const double v = s / u;
    r = v * v * r;
  }
}

}  // namespace wexla
