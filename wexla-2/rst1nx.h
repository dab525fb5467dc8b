#pragma once
// rst1nx: the eigenproblem of a real symmetric tridiagonal matrix, either the
// eigenvalues alone or with selected rows of the eigenvector transformation.
//
// nm     row capacity and leading dimension of z (z.ld() == nm); the largest
//        order accepted.
// n      order of the matrix.
// d      in: the diagonal; out: the eigenvalues in ascending order.
// e      in: e(k), k = 2..n, couples rows k-1 and k; e(1) is ignored.
//        out: destroyed.
// matz   0: eigenvalues only (imtql1), z is left exactly as it was;
//        anything else: eigenvalues and rows of z (imtql2).
// nadd   number of caller's columns of z after the first two; not read when
//        matz is 0.
// z      nm x (nadd + 2). In: columns 3..nadd+2, rows 1..n, hold the caller's
//        vectors v_c; columns 1 and 2 are overwritten with the first and the
//        last unit vector. Out (matz != 0): z(i, 1) = Q(1, i), z(i, 2) = Q(n, i),
//        z(i, c) = sum over k of Q(k, i) v_c(k), with Q as in imtql2. Rows
//        beyond n are not touched.
// Returns ierr:
//   0       done, including eigenvalues that did not converge in 30 iterations
//           (see `watch.unconverged`);
//   10 n    n exceeds nm: nothing computed, d, e and z unchanged. Clamped to
//           2147483647 when 10 n does not fit in 32 bits.
//
// An order n below 1 computes nothing, touches nothing and returns 0.
// Cost: 2 n + 2 stores, then the cost of imtql1 or imtql2.
#include <span>

#include "common/col_major.h"
#include "wexla-2/ql_watch.h"

namespace wexla {

int rst1nx(int nm, int n, std::span<double> d, std::span<double> e, int matz, int nadd, ColMajorView<double> z,
           const QlWatch& watch = {});

}  // namespace wexla
