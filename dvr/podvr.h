#pragma once
// Potential-optimized grid builders: contract a primitive sine grid of n points
// to the 70 points adapted to a reference potential along one coordinate.
//
// A sine DVR on n evenly spaced points inside (a, b) (kinet) carries the
// reference Hamiltonian H = T + V; its 70 lowest eigenvectors U span the
// contracted space. The position operator in that space, X = U^T diag(x) U, is
// diagonalised: its eigenvalues are the optimized points xdvr and its
// eigenvectors W carry the kinetic energy over to them. The builders differ only
// in the reference potential V at a primitive point x and the log label:
//   wexla1   V = v(x, qfix)   the symmetric stretch q1 varies, q3 = qfix   " xrad1"
//   wexla2   V = v(qfix, x)   the antisymmetric stretch q3 varies, q1 = qfix " xrad2"
//   wexla3   V = 0            the kinetic energy alone; unused1, unused2 are not read   " xrad3"
// v is the water potential with the bend at q2 = 0 (potential/poth2o.h), hartree,
// used without cap or shift.
//
// Arguments:
//   n      primitive points; 70 <= n <= 300, otherwise the program stops:
//          n > 300 with " error: nwexla must greater than npd", then n < 70 with
//          " erro: nr1 must less than npd", both before any output
//   a, b   the coordinate range, b > a (not tested); the unit is that of v
//   qfix   where the other stretch is held (wexla1, wexla2)
//   grid   out, every element written (see dvr/optimized_grid.h):
//          evib  the 70 lowest eigenvalues of H, ascending, hartree
//          xdvr  the 70 optimized points, ascending, inside [x(1), x(n)]
//          wvib  wvib(p, q): reference eigenfunction p at point q, from its sine
//                coefficients, each row p scaled to unit length over q
//          tdvr  W^T K W with K = E - U^T V U (the kinetic energy in the retained
//                eigenbasis, taken from the eigenvalues instead of a product with
//                T); computed once per pair, so tdvr(i, j) == tdvr(j, i) exactly.
//                Column r of W has the sign for which W(1, r)/wvib(1, r) is not
//                negative (a zero or NaN quotient leaves the sign as tql gave it).
//   xmass  the mass of the coordinate, electron masses; only read
//   log    receives n + 2 free-format lines, in this order:
//          n lines "i x(i) V(i)*27.211999893188477" (the potential in eV),
//          " dd" and e(1..10) * bdata.autocm (the ten lowest levels, cm-1),
//          the label and xdvr(1..70).
// Reads bdata.pi (the sine arguments) and bdata.autocm: complete_bdata() must
// have run before the first call. Non-convergence of the eigensolver stops the
// program with "  FAIL" (dvr/tql.h).
//
// Storage and state: each builder owns a static workspace of fixed capacity 300
// (four 300 x 300 matrices and a 70 x 70 one, about 2.9 MB), allocated for the
// whole run and reused; no value is carried from one call to the next, so equal
// arguments give the same bits. One builder must not run twice at the same
// time; different builders may.
// Cost: two dense eigenproblems (n x n, then 70 x 70) dominate, of order n^3;
// then about n^2 * 70 for the sine coefficients and 2 n * 70^2 for K and X;
// n^2 + 70 n sine evaluations.
#include <functional>
#include <span>

#include "common/line_sink.h"
#include "dvr/optimized_grid.h"

namespace wexla {

void wexla1(int n, double a, double b, double qfix, OptimizedGrid& grid, double xmass, LineSink& log);
void wexla2(int n, double a, double b, double qfix, OptimizedGrid& grid, double xmass, LineSink& log);
void wexla3(int n, double a, double b, double unused1, double unused2, OptimizedGrid& grid, double xmass,
            LineSink& log);

// The same algorithm with the reference potential V(x) given (hartree) and
// nopt optimized points, 2 <= nopt <= 70, nopt <= n <= 300 (otherwise the
// program stops with " error: nopt out of range" or the messages above). The
// leading nopt entries of evib and xdvr and the leading nopt x nopt blocks of
// wvib and tdvr (leading dimension 70, as for every grid) are the result; all
// other elements are set to 0. With log == nullptr nothing is written;
// otherwise the lines of the builders above, label " xrad", with the " dd" line
// listing at most n levels. Has its own static workspace; not reentrant.
// With nopt = 70 and V = v(x, qfix) it gives the bits of wexla1.
// `weights`, when not empty (nopt values), receives the quadrature weight of
// each optimized point: in the discrete variable representation a function's
// value at a point is its coefficient over sqrt(w_q), and sums of w_q g(x_q)
// integrate smooth g where the retained functions live. w_q =
// (W(p, q)/psi_p(x_q))^2, psi_p the reference eigenfunction p (normalised on
// (a, b)) and W(p, q) its coefficient on point function q, with p the lowest
// function whose normalised value wvib(p, q) is at least 1e-3 in size: the
// ground function (p = 1) wherever it is not vanishingly small, so that
// psi_1(x_q) = W(1, q)/sqrt(w_q) there exactly; further out the lowest
// function that reaches the point. For the sine grid itself (nopt = n) w_q
// = (b - a)/(n + 1). Nothing else depends on them.
void build_optimized_grid(int n, double a, double b, int nopt, const std::function<double(double)>& reference,
                          OptimizedGrid& grid, double xmass, LineSink* log = nullptr, std::span<double> weights = {});

}  // namespace wexla
