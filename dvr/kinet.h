#pragma once
// Sine-DVR kinetic-energy matrix on a uniform grid inside (a, b).
//
// kinet(n, a, b, nd, t, x, xmass) lays the n interior nodes of the uniform
// division of [a, b] into N = n + 1 intervals and fills the matrix of
// -(1/(2m)) d^2/dx^2 (hbar = 1) in the representation built from the box
// functions sin(k pi (x - a)/L), k = 1..n, L = b - a, which vanish at both ends.
// The elements are the closed form for a box with fixed ends, D = 4 m L^2:
//   t(i, i) = ((2N^2 + 1)/3 - 1/sin^2(i pi/N)) pi^2 / D
//   t(i, j) = (1/sin^2((i-j) pi/(2N)) - 1/sin^2((i+j) pi/(2N))) pi^2 (-1)^(i-j) / D
// so its eigenvalues are the box levels (k pi/L)^2/(2m), k = 1..n, to rounding.
//
// Arguments (all read-only except the two outputs):
//   n      number of points, n >= 1
//   a, b   ends of the interval, b > a (not tested)
//   nd     leading dimension of t, nd >= n
//   t      out: element (i, j) at (i-1) + nd (j-1); only the leading n x n block
//          is written, both triangles, exactly symmetric; needs (n-1) nd + n values
//   x      out: the points x(1..n), ascending, formed as the running sum
//          x(1) = a + h, x(i) = x(i-1) + h with h = L/N
//   xmass  the mass m in electron masses; with the coordinate in bohr (or amu^1/2
//          bohr together with m = 1822.887427) t is in hartree
// pi and pi^2 are fixed constants of the routine (3.141592653589793 and
// 9.869604401089358), independent of the constants record.
// Cost: n^2 sine evaluations, no storage beyond t and x.
#include <span>

namespace wexla {

void kinet(int n, double a, double b, int nd, std::span<double> t, std::span<double> x, double xmass);

}  // namespace wexla
