#pragma once
// Angular quadrature and point basis for one order m: a discrete variable
// representation in the bending angle built from the n normalised associated
// Legendre functions Pbar_m^m .. Pbar_{m+n-1}^m (legendre.h).
//
// The points are the eigenvalues of the matrix of x = cos(theta) in that function
// basis, tridiagonal with the couplings
//   X(i+1, i) = sqrt(i (2m + i) / ((2m + 2i - 1)(2m + 2i + 1))),  zero diagonal;
// for m = 0 they are the Gauss-Legendre points of order n, for m > 0 the Gauss
// points for the weight (1 - x^2)^m. The point function of point j is the
// eigenvector for x_j, with the sign fixed so that the function is positive at its
// own point (its first coefficient has the sign of (-1)^m Pbar_m^m(x_j), the
// phase convention of sylm). In the point basis the angular kinetic operator, whose
// eigenvalue on Pbar_l^m is l (l + 1), has the matrix
//   t(i, k) = sum_{a=1..n} (m + a - 1)(m + a) u(a, i) u(a, k).
// For m = 0 the quadrature weights are w_j = 2 u(1, j)^2 (the first row of u).
//
// gsleg(md, n, x, t, m, u); matrices column-major, 1-based, leading dimension md:
//   md  in: leading dimension of t and u and the most points the caller takes
//   n   in: number of basis functions (degrees m .. m + n - 1), at most 300;
//       out: the number of points accepted, count (points strictly inside
//       (-1, 1); always all n in exact arithmetic, and in practice)
//   x   out: x(1 .. count), the points, ascending; needs n values (it is written
//       before the md check below)
//   t   out: t(i, k), i, k = 1 .. count: the kinetic matrix, exactly symmetric
//   m   in: the order, m >= 0 (asserted; a negative order gives not-a-number
//       function values and so unspecified signs)
//   u   out: u(a, j), a, j = 1 .. count: coefficient of Pbar_{m+a-1}^m in the
//       function of point j. The columns are orthonormal.
// Only the leading count x count blocks of t and u are written; t and u need
// (count - 1) md + count values (asserted at each access). n <= 0 is an empty
// basis: no points, n becomes 0 and nothing else is written.
//
// Stops (wexla::stop, the program ends):
//   n > 300          " legm too small", before anything is written
//   count > md       " md too small", after x(1 .. count) has been written and
//                    before t, u and n are
//   no convergence   "  FAIL", inside the eigensolver (dvr/tql.h)
//
// State: two static 300 x 300 work matrices (the eigenvectors and the table of
// function values at the points) persist between calls but are rewritten over the
// rows and columns 1 .. n by every call, so no result depends on an earlier call.
// Because of them gsleg is not reentrant: one call at a time.
// Cost: the eigensolver (order n^3), n calls of sylm (order n^2) and the kinetic
// matrix (count^2 n / 2 multiply-adds). Same input, same bits.
#include <span>

namespace wexla {

// Capacity of gsleg in basis functions.
inline constexpr int kLegm = 300;

void gsleg(int md, int& n, std::span<double> x, std::span<double> t, int m, std::span<double> u);

}  // namespace wexla
