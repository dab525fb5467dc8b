#pragma once
// Normalised associated Legendre functions of one argument x = cos(theta), for a
// run of degrees l at a fixed order m: the angular functions of a bending basis.
//
// Normalisation: the integral of Pbar_l^m(x)^2 over x from -1 to 1 is 1, so
//   Pbar_l^m(x) = sqrt((2l + 1)/2 (l - m)!/(l + m)!) P_l^m(x)   (no phase in P_l^m).
// Both routines start from the stored value 0.7071067811865475 for Pbar_0^0
// (one unit in the last place below the double nearest to 1/sqrt(2)) and run the
// three-term recursion in the degree upwards,
//   x Pbar_l^m = a_{l+1}^m Pbar_{l+1}^m + a_l^m Pbar_{l-1}^m,
//   a_l^m = sqrt((l^2 - m^2) / ((2l - 1)(2l + 1))),
// which is stable in that direction. Same input, same bits.
//
// The two differ in the phase and in how they reach the first degree l = m:
//   sylm  includes the phase (-1)^m and builds Pbar_m^m in closed form; it is the
//         routine of the angular quadrature (gsleg.h);
//   nlp   has no phase and steps the order up from orders 0 and 1 at two fixed
//         degrees; it fills a whole table to degree 120 on every call.
#include <span>

namespace wexla {

// sylm(nd, n, m, x, p): p(k) = (-1)^m Pbar_{m+k}^m(x) for k = 0 .. n, that is the
// n + 1 degrees m .. m + n.
//   nd  not read (kept for callers that pass the capacity of p)
//   n   highest offset; p(0) and p(1) are written even when n < 1
//   m   order, m >= 0 (asserted; a negative order gives not-a-number values)
//   x   argument; within [-1, 1] (outside, sqrt(1 - x^2) is not a number)
//   p   out: indexed from 0, needs max(n, 1) + 1 values (asserted); only those
//       are written
// First value: p(0) = 0.7071067811865475 for m = 0, otherwise
//   p(0) = s^m ((-1)^m sqrt((2m + 1) 0.5) f),  s = sqrt(1 - x^2),
//   f = prod_{i=1..m} sqrt((2i - 1)/(2i))  (each root taken separately, i upwards),
// s^m by repeated squaring. Then p(1) = x p(0)/a_{m+1}^m and the recursion.
// At x = +-1 every value of an order m >= 1 is zero. Pure; cost O(n + log m).
void sylm(int nd, int n, int m, double x, std::span<double> p);

// nlp(lmax, n, x, out, M): out(j) = Pbar_{M+j}^M(x) for j = 0 .. n - 1, without
// the phase (-1)^M (so out(0) > 0 inside (-1, 1)).
//   lmax  room of the work table in degrees; at least 120 (asserted)
//   n     number of values; M + n - 1 <= 120 (asserted), n <= 0 writes nothing
//   x     argument, -1 < x < 1; x = +-1 is allowed for M <= 1. For M >= 2 the
//         order step divides by sqrt(1 - x^2), so x = +-1 gives non-finite values
//   out   out: needs n values (asserted); only those are written
//   M     order, 0 <= M <= 7 (asserted)
// Method: a table T(l, mu), l = 0 .. 120, mu = 0 .. 7. Orders 0 and 1 are seeded
// (T(0,0), T(1,0) = x sqrt(3/2), T(1,1) = sqrt(0.75 e), T(2,1) = sqrt(15 e 0.25) x,
// e = 1 - x^2) and run to degree 120 by the degree recursion; for M >= 2 the
// order is stepped up from 1 to M at the degrees M and M + 1,
//   T(L, mu+1) = (2 mu x / t T(L, mu) - u s T(L, mu-1)) / s,
//   t = sqrt((L + mu + 1)(L - mu)), u = sqrt((L - mu + 1)(L + mu)/((L + mu + 1)(L - mu))),
// s = sqrt(e), and order M is then run to degree 120.
// Accuracy: the order step divides by s and cancels near the poles, so for M >= 2
// the error grows as |x| approaches 1 (it then carries into every degree).
// Largest error of a run of degrees M .. 120, relative to its largest value:
//            |x| <= 0.8   0.95     0.99     0.995    0.999
//   M = 3     2e-15       6e-15    9e-14    2e-12    4e-11
//   M = 5     4e-15       1e-12    5e-10    1e-7     4e-5
//   M = 7     2e-14       1e-11    3e-7     6e-4     6 (no digit left)
// Near the poles use sylm, whose closed-form start keeps full accuracy.
// The table, max(lmax, 120) + 1 degrees by 8 orders of doubles (7.7 KB for
// lmax = 120), is allocated on entry and released on return, on every path: the
// one transient allocation of the system. Pure; cost about
// 120 (M + 1) recursion steps whatever n is.
void nlp(int lmax, int n, double x, std::span<double> out, int M);

}  // namespace wexla
