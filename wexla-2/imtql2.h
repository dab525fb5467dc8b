#pragma once
// imtql2: eigenvalues of a real symmetric tridiagonal matrix by the implicit QL
// method, carrying the plane rotations of the sweep on a few columns of z only.
//
// nadd   the routine carries nadd + 2 columns of z.
// nm     leading dimension of z (z.ld() == nm), at least n.
// n      order of the matrix.
// d      in: the diagonal d(1..n); out: the eigenvalues in ascending order.
// e      in: e(k), k = 2..n, couples rows k-1 and k; e(1) is ignored.
//        out: destroyed.
// z      nm x (nadd + 2), column-major. In: rows 1..n of column c hold a vector
//        w_c. Out: z(i, c) = sum over k of Q(k, i) w_c(k), where column i of Q
//        is the normalised eigenvector of the i-th smallest eigenvalue (its sign
//        is the one the sweep produces). Rows beyond n and columns beyond
//        nadd + 2 are neither read nor written.
// Returns ierr, always 0.
//
// The sweep on d and e is the one of imtql1; every rotation of rows i and i+1
// is applied to the carried columns (z is the transpose of the usual eigenvector
// layout: one row per eigenvalue position). There is no ordering inside the
// sweep: at the end a selection sort orders d ascending, taking the lowest
// position among equal smallest values, and swaps the rows of z with it. An
// eigenvalue that has not converged after 30 iterations (or has become NaN, at
// once) keeps its value and the sweep goes on; it is sorted with the others, and its row holds the
// transformation as far as the sweep got. ierr stays 0; pass
// `watch.unconverged` to learn which positions these are.
//
// Preconditions: d and e hold at least n values, z at least nadd + 2 columns of
// nm rows. For n <= 1, d, e and z are left unchanged (and the n flags of
// `watch.unconverged` cleared). No allocation, no I/O. Cost:
// the sweep of imtql1 plus 4 (nadd + 2) multiplications per rotation, then
// n^2 / 2 comparisons for the ordering.
#include <span>

#include "common/col_major.h"
#include "wexla-2/ql_watch.h"

namespace wexla {

int imtql2(int nadd, int nm, int n, std::span<double> d, std::span<double> e, ColMajorView<double> z,
           const QlWatch& watch = {});

}  // namespace wexla
