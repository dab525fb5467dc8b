#pragma once
// The rotational factors of the transition moment between two rotational
// blocks a = (J, kmin) and b = (J', kmin') (selection.h): the direction
// cosines between the body-fixed Wang functions and the space-fixed dipole,
// summed over M, M' and the space-fixed components.
//
// States. A state of block a with vibrational parts f_k (k = kmin .. J) is, in
// the Euler angles of the body frame,
//   Psi_JM = sum_{K=-J..J} sqrt((2J+1)/(8 pi^2)) D^J_MK^* F_K,
//   F_0 = f_0,  F_K = f_K / sqrt2,  F_-K = (-1)^(kmin + K) f_K / sqrt2  (K > 0),
// f_k on the point functions phi^k of angular/projection_bases.h (positive at
// their own points), the phases of rovib/exchange.h. They belong to the
// Hamiltonian's coupling of neighbouring k, -g2 times the coupling matrices of
// those functions (rovib/rotational_hamiltonian.h): with the other sign of
// that coupling, the Delta k = +-1 terms below would change sign against the
// Delta k = 0 terms, every energy staying the same.
//
// The reduced transition moment. With the body-frame spherical components
// mu_0 = mu_z, mu_+1 = -mu_x/sqrt2, mu_-1 = mu_x/sqrt2,
//   T = sum_{K, K', v; K = K' + v} (-1)^K (J 1 J'; K, -v, -K') <F_K| mu_v |F'_K'>
//     = sum_k A_k Z_k + sum_{k, k' = k +- 1} B_(k,k') X_(k,k'),
// Z_k = <f_k| mu_z |f'_k>, X_(k,k') = <f_k| mu_x |f'_k'> (k of block a, k' of b), and
//   A_k      = sum_{K = +-k} (-1)^K (J 1 J'; K, 0, -K) s(K) s'(K)        (K = 0 once)
//   B_(k,k') = sum_{K = +-k, K' = +-k', v = K - K' = +-1} (-1)^K (J 1 J'; K, -v, -K') s(K) s'(K') (-v/sqrt2)
//   s(0) = 1, s(K) = 1/sqrt2, s(-K) = (-1)^(kmin + K)/sqrt2 (K > 0); s' with kmin'.
// The line strength, summed over M, M' and the space-fixed components (no
// nuclear-spin factor), is S = (2J+1)(2J'+1) T^2, in the square of T's unit.
// T is symmetric: exchanging the blocks (and the states) gives the same T.
// For a pair that is not allowed (selection.h) every factor is zero: exactly,
// when the parity is unchanged (the +K and -K terms are the same products with
// opposite signs).
//
// wigner_3j_one(j1, m1, q, j3, m3) = (j1 1 j3; m1 q m3), from the closed forms
// of the Clebsch-Gordan coefficients <j1 m1; 1 q | j3 -m3> (square roots of
// products of small integers over products of small integers, no factorials:
// full accuracy for any j1):
//   (j1 1 j3; m1 q m3) = (-1)^(j1 - 1 + m3) <j1 m1; 1 q | j3, -m3> / sqrt(2 j3 + 1).
// Zero unless m1 + q + m3 = 0, |q| <= 1, |j1 - j3| <= 1 <= j1 + j3 and the
// projections lie within their momenta.
#include <vector>

#include "linelist/selection.h"

namespace wexla::linelist {

double wigner_3j_one(int j1, int m1, int q, int j3, int m3);

// The factors of the blocks a, b. A value: the tests of the phase change it.
struct RotationalFactors {
  BlockId a, b;
  std::vector<double> A;     // A[k] = A_k, k = 0 .. J (zero where either block lacks k)
  std::vector<double> down;  // down[k] = B_(k, k-1), k = 1 .. J (down[0] = 0)
  std::vector<double> up;    // up[k] = B_(k, k+1), k = 0 .. J
};

RotationalFactors rotational_factors(const BlockId& a, const BlockId& b);

}  // namespace wexla::linelist
