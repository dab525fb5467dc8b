#pragma once
// The exchange of the end atoms 1 and 3 (P12; the hydrogens of water) on the
// vectors of one rotational block (J, parity) of RotationalBasis
// (rotational_basis.h), for a basis with one radial grid for both distances.
//
// In the body frame (z along R2, R1 in the xz half plane) the exchange swaps R1
// and R2 and turns the frame by pi about the bisector of the two. On the
// body-frame components F_K(R1, R2, x) of a state (its coefficients of
// sqrt((2J + 1)/(8 pi^2)) D^J_MK(alpha, beta, gamma)^*, K = -J .. J):
//   (P F)_K'(R1, R2, x) = sum_K d^J_K'K(chi) (-1)^K F_K(R2, R1, x),   chi = arccos x,
// d^J Wigner's small d matrix (angular/wigner_d.h). A vector v of the block
// has the components
//   F_0 = f_0 (kmin = 0),  F_K = f_K / sqrt 2,  F_-K = (-1)^(kmin + K) f_K / sqrt 2  (K = 1 .. J),
//   f_k(i1, i2, x) = sum_a v(k, i1, i2, a) phi^k_a(x),
// phi^k_a the point functions of block k (angular/projection_bases.h, positive
// at their own points); these phases go with the sign of the Hamiltonian's
// couplings, -g2 up (rotational_hamiltonian.h). On the grid R1 <-> R2 is the
// swap i1 <-> i2, exact, so
//   <u|P|v> = sum_{i1,i2} integral dx sum_{k',k} f^u_k'(i1, i2, x) D_k'k(x) f^v_k(i2, i1, x),
//   D_k'k = sum_{K' = +k', -k'} sum_{K = +k, -k} s(K') s(K) (-1)^K d^J_K'K(arccos x)
// (K = 0 taken once; s(0) = 1, s(K) = 1/sqrt 2, s(-K) = (-1)^(kmin + K)/sqrt 2).
// The integrand is a polynomial in x of degree at most k + k' + J + 2n - 2
// <= 3J + 2n - 2, which the Gauss-Legendre rule of q = (3J + 2n)/2 (integer
// division) points integrates exactly (angular/gauss_legendre.h).
//
// apply(v) is the exchange projected on the block's basis:
//   (P v)(k', i1, i2, a') = sum_q (w_q phi^k'_a'(x_q)) g_k'(i1, i2, q),
//   g_k'(i1, i2, q) = sum_k D_k'k(x_q) f_k(i2, i1, q),
//   f_k(i2, i1, q) = sum_a v(k, i2, i1, a) phi^k_a(x_q),
// each sum from 0.0 in ascending q, k and a; so u . (P v) is <u|P|v> for any
// u, v of the block. P is symmetric (to rounding). Where the basis is closed
// under the exchange for the states considered, P is an involution on them
// (P P v = v) and an exact eigenvector of a molecule with equal end masses has
// <v|P|v> = +1 or -1; a truncated per-k basis is closed only approximately:
// with 8 angular points per block <v|P|v> of water's low states of J = 1, 2
// lies anywhere from 0.03 to 0.99 in size, with 32 it is +-1 to 1e-13
// (rovib/tests/exchange_test.cpp).
//
// form(u, v) = sum_p u(p) (P v)(p), p ascending; matrix(vectors) the matrix of
// P between several vectors (for a cluster of near-degenerate levels, where an
// eigenvector of the Hamiltonian is any mixture of the two exchange classes):
// element (i, j) = form(v_i, v_j), column-major, symmetric to rounding.
//
// Threads: apply on a team cuts the work into the output rows i1 (every sum of
// an output inside one piece, each piece with its own work rows), so the
// result is the same bits for any number of threads and for the call without a
// team. One apply (form, matrix) at a time per object. The construction calls
// gsleg, which is not reentrant: one construction at a time.
//
// Construction from shared pieces: the order bases and the rule may be built
// once (serially, since both call gsleg) and handed to the operators of any
// number of blocks, which are then built on any thread without calling gsleg;
// bases.kmax() >= J, bases.n() == n, the rule of quadrature_points(J, n)
// points (asserted). Both constructors give the same bits.
//
// Preconditions (asserted): nr1 == nr2 with the same points; the exchange is a
// symmetry of the Hamiltonian only with equal end masses (then the radial
// kinetic matrices are equal too). q <= 300: 3J + 2n <= 601 (J <= 180 for
// n = 30). The basis must outlive the operator; its angular blocks must be
// those of angular_blocks (or angheg_blocks: the same points), since the
// operator rebuilds the point functions from the order bases of
// ProjectionBases(n, J).
//
// Cost of one apply: nr^2 2 B q (2n + B) flops, B = J - kmin + 1 blocks
// (flops()); the loops over q and a run along contiguous rows of independent
// outputs, which the compiler vectorises without touching any sum's order. On
// the default grid of 26 radial and 30 angular points (rovib_high_j_bench, the
// development machine): J = 20, 0.14 Gflop, 10 ms on one thread and 3.5 ms on
// four; J = 50, 0.80 Gflop, 66 ms and 24 ms. Construction: the order bases,
// the rule and (2J + 1)^2 Wigner elements per point of the rule, 4 ms for
// J = 20 and 67 ms for J = 50. Storage (allocated once): the tables of phi and
// w phi (2 B n q doubles), of D (B^2 q), work rows (2 B q per row i1) and one
// vector for form and matrix (storage_bytes(); 15 MB for J = 50).
#include <cstddef>
#include <span>
#include <vector>

#include "angular/gauss_legendre.h"
#include "angular/projection_bases.h"
#include "parallel/thread_team.h"
#include "rovib/rotational_basis.h"

namespace wexla::rovib {

class ExchangeOperator {
public:
  explicit ExchangeOperator(const RotationalBasis& basis);
  ExchangeOperator(const RotationalBasis& basis, const ProjectionBases& bases, const QuadratureRule& rule);

  // q = (3J + 2n)/2, the points of the rule that integrates <u|P|v> exactly.
  static int quadrature_points(int J, int n) { return (3 * J + 2 * n) / 2; }

  int dim() const { return basis_.dim(); }
  int quadrature_points() const { return q_; }

  // out = P in; in.size() == out.size() == dim(), in and out distinct.
  void apply(std::span<const double> in, std::span<double> out);
  void apply(std::span<const double> in, std::span<double> out, parallel::ThreadTeam& team);

  // <u|P|v> = u . (P v).
  double form(std::span<const double> u, std::span<const double> v, parallel::ThreadTeam& team);
  // out(i, j) = <v_i|P|v_j>, m x m column-major for m vectors; out holds m^2 values.
  void matrix(std::span<const std::span<const double>> vectors, std::span<double> out, parallel::ThreadTeam& team);

  // Multiplications and additions of one apply.
  double flops() const;
  std::size_t storage_bytes() const;
  const RotationalBasis& basis() const { return basis_; }

private:
  void row(std::span<const double> in, std::span<double> out, int i1);

  const RotationalBasis& basis_;
  int blocks_, nr_, n_, q_;
  std::vector<double> phi_;         // (b, a, q): phi^k_a(x_q), k = kmin + b
  std::vector<double> projection_;  // (b, q, a): w_q phi^k_a(x_q)
  std::vector<double> d_;           // (b', b, q): D_k'k(x_q)
  std::vector<double> work_;        // per row i1: f (b, q), then g (b, q)
  std::vector<double> applied_;     // P v for form and matrix
};

}  // namespace wexla::rovib
