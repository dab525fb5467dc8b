#pragma once
// Gauss-Legendre quadrature of q points on [-1, 1]: sum_j w_j f(x_j) is the
// integral of f for every polynomial f of degree up to 2q - 1.
//
// Points: gsleg's order-0 points (gsleg.h; the eigenvalues of the matrix of x
// in the Legendre functions, within a few units of rounding of the roots of
// P_q), each refined by two Newton steps x <- x - P_q(x)/P_q'(x), with
// P_q, P_{q-1} from P_l = ((2l - 1) x P_{l-1} - (l - 1) P_{l-2})/l and
// P_q' = q (P_{q-1} - x P_q)/(1 - x^2). Weights: the Christoffel numbers,
//   w_j = 1 / sum_{l=0..q-1} Pbar_l(x_j)^2   (sylm, legendre.h; l ascending),
// accurate to rounding (2 u(1, j)^2 of gsleg carries its eigenvectors' 1e-12).
// The rule integrates the products of the normalised Legendre functions up to
// degree q - 1 to 1e-15 (q = 30) .. 1e-14 (q = 105) of their orthonormality;
// gsleg's points alone leave 2e-14 .. 6e-14.
//
// 1 <= q <= kLegm (asserted). Calls gsleg: one call at a time. Cost: gsleg's
// eigensolver (order q^3) and 3 q^2 recursion steps.
#include <vector>

namespace wexla {

struct QuadratureRule {
  std::vector<double> x, w;
};

QuadratureRule gauss_legendre(int q);

}  // namespace wexla
