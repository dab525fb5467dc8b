#pragma once
// The angular point bases of the projections k = 0 .. kmax of a rotating
// molecule's total angular momentum J on the body-fixed axis, and the parts of
// the couplings of neighbouring projections that do not depend on J: the
// algorithm of angheg (angheg.h) for any number of projections, in storage
// sized by kmax and n. Built once, it serves the blocks of every J <= kmax
// and both parities (angheg's blocks kmin .. J are the orders kmin .. J here).
//
// Order k is gsleg's basis (gsleg.h) of the n functions of degrees
// k .. k + n - 1 and order k:
//   x(k)  n points, ascending
//   t(k)  n x n, column-major: the angular kinetic matrix (eigenvalue l(l + 1)
//         on the degree-l function), exactly symmetric
//   u(k)  n x n, column-major: u(a, j) is the coefficient of
//         (-1)^k Pbar_{k+a-1}^k (the functions of sylm, legendre.h) in the
//         function of point j; the columns are orthonormal
// so that the function of point j,
//   phi_j(x) = sum_{a=1..n} u(a, j) (-1)^k Pbar_{k+a-1}^k(x),
// is positive at x_j and zero at the other points of its order (to gsleg's
// eigenvectors, converged to about 1e-11 of its value at x_j).
//
// The phase convention. These phi^k_j are the angular functions of the whole
// system: the rotational Hamiltonian's couplings -g2 up(J, k)
// (rovib/rotational_hamiltonian.h), the exchange of the end atoms
// (rovib/exchange.h) and the dipole's matrices (linelist/vibrational_dipole.h)
// are all taken in them. With these couplings, a state of a block with parts
// f_k = sum_j v(k, j) phi^k_j has the body-frame components
//   F_0 = f_0,  F_K = f_K / sqrt 2,  F_-K = (-1)^(kmin + K) f_K / sqrt 2  (K > 0)
// of sqrt((2J + 1)/(8 pi^2)) D^J_MK^*: the Wang phases every user of a
// state's rotational parts states. (phi^k_j has the coefficient (-1)^k u(1, j)
// > 0 on Pbar_k^k, the function without phase; raising(k) is minus the matrix
// between phi^(k+1) and phi^k of the operator that multiplies the degree-l
// part by sqrt(l(l+1) - k(k+1)).)
//
// The couplings, with c_k(l, i) = u(k)(l - k + 1, i), over the degrees both
// orders hold, each sum from 0.0 in ascending l, each term formed as
// (root * c) * c:
//   raising(k)(i, i')  = sum_{l=k+1..k+n-1} sqrt(l(l+1) - k(k+1)) c_{k+1}(l, i) c_k(l, i'),  k = 0 .. kmax - 1
//   lowering(k)(i, i') = sum_{l=k..k+n-2}   sqrt(l(l+1) - k(k-1)) c_{k-1}(l, i) c_k(l, i'),  k = 1 .. kmax
// (point i of order k + 1, resp. k - 1, with point i' of order k; integers
// converted to doubles before the products under the roots; an empty sum,
// zero, for n = 1). lowering(k + 1) is raising(k) transposed to rounding (the
// two products are formed in the other order). The couplings of J, angheg's
// cp and cm, are these times one factor of J and k per element:
//   up(J, k)   = f(J, k) raising(k),   f = sqrt(2 J(J+1)) for k = 0, sqrt(J(J+1) - k(k+1)) otherwise
//   down(J, k) = g(J, k) lowering(k),  g = sqrt(2 J(J+1)) for k = 1, sqrt(J(J+1) - k(k-1)) otherwise
// with J(J+1) formed as J (J + 1.0) in doubles.
//
// Exact: x, t and u are gsleg's bits, and angheg forms the same sums in the
// same order and multiplies them by the same factors; so for J <= 7 the blocks
// and couplings of J taken from here equal angheg's bit for bit, and the blocks
// of any J taken from one ProjectionBases equal those of a ProjectionBases
// built for that J alone (kmax = J). Nothing of an order depends on kmax.
//
// Limits: 1 <= n and 0 <= kmax with the highest degree kmax + n - 1 <=
// kMaxAngularDegree (300, gsleg's capacity in functions); asserted (debug
// builds). Within them neither capacity stop of gsleg can occur.
//
// Cost: kmax + 1 calls of gsleg (order n^3 each) and 2 kmax coupling sums of
// n^3 multiply-adds; storage 3 (kmax + 1) n^2 + 2 kmax n^2 + (kmax + 1) n
// doubles (1.9 MB for kmax = 50, n = 30; storage_bytes()). Read-only after
// construction, so any number of threads may read one object; the
// construction calls gsleg, which is not reentrant: one construction at a time.
#include <cstddef>
#include <span>
#include <vector>

#include "angular/gsleg.h"

namespace wexla {

// The highest degree of the order bases: gsleg's capacity in functions.
inline constexpr int kMaxAngularDegree = kLegm;

class ProjectionBases {
public:
  // The orders 0 .. kmax with n points each.
  ProjectionBases(int n, int kmax);

  int n() const { return n_; }
  int kmax() const { return kmax_; }

  std::span<const double> x(int k) const { return slice(x_, k, n_); }
  std::span<const double> t(int k) const { return slice(t_, k, n_ * n_); }
  std::span<const double> u(int k) const { return slice(u_, k, n_ * n_); }
  std::span<const double> raising(int k) const { return slice(raising_, k, n_ * n_); }        // 0 <= k < kmax
  std::span<const double> lowering(int k) const { return slice(lowering_, k - 1, n_ * n_); }  // 1 <= k <= kmax

  std::size_t storage_bytes() const;

private:
  static std::span<const double> slice(const std::vector<double>& v, int index, int size) {
    return std::span(v).subspan(static_cast<std::size_t>(index) * size, size);
  }
  int n_, kmax_;
  std::vector<double> x_, t_, u_, raising_, lowering_;
};

// f(J, k) and g(J, k) above.
double raising_factor(int J, int k);
double lowering_factor(int J, int k);

// out = up(J, k), n x n column-major: point i of block k + 1 with point i' of
// block k. 0 <= k < min(J, kmax + 1); out holds n^2 values (asserted).
void raising_coupling(const ProjectionBases& bases, int J, int k, std::span<double> out);
// out = down(J, k): point i of block k - 1 with point i' of block k.
// 1 <= k <= min(J, kmax).
void lowering_coupling(const ProjectionBases& bases, int J, int k, std::span<double> out);

// values(j) = phi_j(x) for the n point functions of order k at any x in
// [-1, 1]: sylm's values of the degrees k .. k + n - 1 at x, then for each j
// the sum over a ascending from 0.0 of u(a, j) times them. 0 <= k <= kmax;
// values holds n values (asserted). Pure; cost n^2 multiply-adds. With the
// rule of gauss_legendre.h of N points it integrates
//   phi^k_a(x) f(x) phi^k_b(x)                  exactly when 2k + 2n - 2 + deg f <= 2N - 1,
//   phi^(k+1)_a(x) sqrt(1 - x^2) f(x) phi^k_b(x)  exactly when 2k + 2n + deg f <= 2N - 1,
// f a polynomial: the products are (1 - x^2)^((k + k')/2) times a polynomial.
void point_functions(const ProjectionBases& bases, int k, double x, std::span<double> values);

}  // namespace wexla
