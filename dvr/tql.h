#pragma once
// Dense real symmetric eigensolver: Householder tridiagonalisation followed by
// QL iterations with origin shifts, eigenvalues sorted ascending.
//
// Storage: a is column-major, element (i, j) at (i-1) + nd (j-1); only the
// leading n x n block is read or written (a needs (n-1) nd + n values), d and e
// need n values. Only the elements on and below the diagonal of the input are
// read: the upper triangle need not be set and does not influence the result.
// Neither routine keeps state between calls; different matrices may be solved
// at the same time.
#include <span>

namespace wexla {

// tql(nd, n, a, d, e): all eigenvalues and eigenvectors of the symmetric n x n
// matrix a, 1 <= n <= nd.
//   a  in: the matrix (lower triangle with diagonal); out: orthonormal
//      eigenvectors to working precision, column j belonging to d(j)
//   d  out: the eigenvalues, ascending
//   e  work: overwritten, nothing useful on return
// The sign of each eigenvector is whatever the iteration yields; callers that
// need a convention impose it themselves. The final sort is a selection sort:
// for i = 1..n the first smallest of d(i..n) is swapped into place (a later
// value wins only when strictly smaller), carrying its column along. The same
// input gives the same bits.
//
// Accuracy: Z is orthonormal to a few n eps, but the residual ||A Z - Z D|| is
// bounded by the convergence tolerance, up to about 1e-12 ||A|| (more than
// n eps ||A|| for n below a few thousand). The reduction leaves a row alone
// when the squares of its elements left of the sub-diagonal sum to <= 1e-20,
// an absolute threshold: elements below about 1e-10 in magnitude may be
// dropped, so a matrix that small must be scaled up before the call.
//
// Convergence: for each l the tolerance is b = max over l' <= l of
// 1e-12 (|d(l')| + |e(l')|); an off-diagonal element is negligible when its
// magnitude is <= b. An eigenvalue still unconverged after 50 iterations ends
// the program with stop("  FAIL"). A NaN off-diagonal element is never
// negligible: once one reaches the iteration (a NaN in the input usually does),
// the program stops with "  FAIL" rather than returning NaN eigenvalues.
// Cost: about (4/3) n^3 for the reduction, n^3 for the accumulation and
// 3 n^2 per QL iteration for the vector rotations; no storage beyond the
// arguments.
void tql(int nd, int n, std::span<double> a, std::span<double> d, std::span<double> e);

// tred2(nd, n, a, d, e): the reduction stage of tql. On return a holds the
// orthogonal matrix Q (Q^T A Q is tridiagonal), d(i) the diagonal of the
// tridiagonal matrix and e(i) its element between rows i-1 and i, e(1) = 0.
// Row i is reflected only when a(i, 1)^2 + ... + a(i, i-2)^2 exceeds 1e-20; a
// tridiagonal input therefore comes back unchanged in d, e with Q = I.
void tred2(int nd, int n, std::span<double> a, std::span<double> d, std::span<double> e);

}  // namespace wexla
