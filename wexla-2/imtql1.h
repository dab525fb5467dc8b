#pragma once
// imtql1: all eigenvalues of a real symmetric tridiagonal matrix by the implicit
// QL method, in ascending order.
//
// n      order of the matrix.
// d      in: the diagonal d(1..n); out: the eigenvalues in ascending order.
// e      in: e(k), k = 2..n, couples rows k-1 and k; e(1) is ignored.
//        out: destroyed.
// Returns ierr, always 0.
//
// Each eigenvalue l = 1..n is settled by QL iterations with an implicit shift
// from the leading 2 x 2 block; an off-diagonal element counts as negligible when
// adding its magnitude to |d(m)| + |d(m+1)| leaves that sum unchanged (exact
// comparison, no tolerance). A converged value is inserted into the ordered
// prefix d(1..l-1), after any equal values. After 30 iterations without
// convergence (at once when it has become NaN) the value is left where it
// stands, unordered, and the sweep goes on with l + 1; nothing is reported in
// ierr, so later insertions can leave d out of order around that value. Pass
// `watch.unconverged` to learn which positions these are.
//
// Preconditions: d and e hold at least n values. For n <= 1, d and e are left
// unchanged (and the n flags of `watch.unconverged` cleared). Works in place
// with a few scalars; no allocation, no I/O. Cost: about 2 iterations per
// eigenvalue, each a chase of up to n - l rotations, each rotation one pythag;
// O(n^2) in all.
#include <span>

#include "wexla-2/ql_watch.h"

namespace wexla {

int imtql1(int n, std::span<double> d, std::span<double> e, const QlWatch& watch = {});

}  // namespace wexla
