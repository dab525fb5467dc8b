#pragma once
// Wigner's small d matrix of one total angular momentum J:
//   d^J_{M'M}(beta) = <J M'| exp(-i beta J_y) |J M>,   M', M = -J .. J,
// the rotation by beta about the y axis in the basis of the J_z eigenstates
// |J M> with the phases of Condon and Shortley (J_+- real and positive):
// d^1_{11}(beta) = (1 + cos beta)/2, d^1_{10}(beta) = -sin(beta)/sqrt 2, and
// d^J_{M0}(beta) = (-1)^M sqrt(2/(2J + 1)) Pbar_J^M(cos beta) (legendre.h).
//
// Method: for each (M', M) with M' >= |M|, the three-term recursion in j of
// the Jacobi polynomials, upwards from j = M',
//   d^{M'}_{M'M} = sqrt(C(2M', M' - M)) c^{M'+M} (-s)^{M'-M},  c = cos(beta/2), s = sin(beta/2),
//   d^j = j(2j - 1) / sqrt((j^2 - M'^2)(j^2 - M^2))
//         * [(cos beta - r) d^{j-1} - sqrt(((j-1)^2 - M'^2)((j-1)^2 - M^2)) / ((j-1)(2j-1)) d^{j-2}],
//   r = M'M / (j(j - 1))  (0 for j = 1),
// which is stable in that direction on the whole interval; no factorial sum.
// The binomial factor is the product over i = 1 .. M' - M of
// sqrt((M' + M + i)/i), i ascending. cos beta - r is formed from the half
// angles, as (1 - r) - 2 s^2 where c >= |s| and as 2 c^2 - (1 + r) elsewhere,
// with 1 -+ r = (j(j-1) -+ M'M)/(j(j-1)) (integers exact in doubles): near the
// poles cos beta is then as accurate as the half angles. The other elements
// follow from the exact symmetries d_{M'M} = (-1)^{M'-M} d_{MM'} = d_{-M,-M'},
// which the matrix therefore has to the bit.
//
// Accuracy, the largest element of d d^T - 1 and of d(beta) - d(beta/2)^2:
// a few 1e-15 for J <= 20 away from the poles; the recursion's rounding grows
// as J^2 where one half angle is small, to 2e-14 at J = 20, 1.5e-13 at J = 60
// and 4e-13 at J = 100 within 0.01 of beta = 0 or pi
// (angular/tests/wigner_d_test.cpp).
//
// Output: d(M', M) at (M' + J) + (2J + 1)(M + J), column-major, (2J + 1)^2
// values (asserted). 0 <= J <= kMaxWignerJ (asserted): the binomial factor
// stays within doubles. Pure; same input, same bits. Cost: about J^3 / 3
// recursion steps of 10 flops.
#include <span>

namespace wexla {

inline constexpr int kMaxWignerJ = 500;

// d^J(beta) for any beta, from c = cos(beta/2) and s = sin(beta/2).
void wigner_d(int J, double beta, std::span<double> d);

// d^J(arccos x) for x in [-1, 1], from c = sqrt((1 + x)/2), s = sqrt((1 - x)/2)
// (each to rounding for any x; beta in [0, pi]).
void wigner_d_cos(int J, double x, std::span<double> d);

}  // namespace wexla
