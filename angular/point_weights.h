#pragma once
// The quadrature weights of an order-m angular point basis (gsleg.h: the
// points of the n functions Pbar_m^m .. Pbar_{m+n-1}^m), by the Christoffel
// function of that basis:
//   w_j = 1 / sum_{l=m..m+n-1} Pbar_l^m(x_j)^2   (l ascending, from 0.0).
// The point function of point j is positive at its point with the value
// 1/sqrt(w_j) there, so a coefficient c on it is the wavefunction's value
// c/sqrt(w_j) at x_j, and sum_j w_j f(x_j) g(x_j) is the integral over x in
// [-1, 1] of f g for any two functions of the basis (the Gauss rule of the
// weight (1 - x^2)^m, whose weights are w_j (1 - x_j^2)^m). For m = 0 they are
// the Gauss-Legendre weights, summing to 2.
//
// point_weights(m, x, w): w[j] for the points x (|x_j| < 1); m >= 0, n =
// x.size() >= 1 functions, degrees up to kLegm (asserted); w holds n values.
// Pure, the same bits for the same input; cost n sylm calls, n^2 flops.
#include <span>

namespace wexla {

void point_weights(int m, std::span<const double> x, std::span<double> w);

}  // namespace wexla
