#pragma once
// The Hamiltonian of one rotational block (J, parity) of RotationalBasis
// (rotational_basis.h), in the body frame with z along R2 and R1 in the xz half
// plane, acting on the wavefunction times R1 R2:
//   within block k:        T1 + T2 + (g1 + g2) t_k + g2 [J(J+1) - 2k^2] + V_k
//   block k+1 <- block k:  -g2 up(k)      block k <- block k+1:  -g2 down(k+1)
// T1, T2 the radial kinetic matrices (-1/(2 m1) d^2/dR1^2, -1/(2 m3) d^2/dR2^2),
// t_k block k's angular kinetic matrix, up and down the couplings of
// neighbouring projections (angular_blocks.h). Only neighbouring k couple: the
// projection on z of the angular momentum of R2 is zero, so J_z = l_z = k and
// g2 (J - l)^2 = g2 [J(J+1) + l^2 - 2k^2 - (J+ l- + J- l+)].
//
// Sums, for the output at (k, i, j, a) of psi = in (indices as in the basis):
//   s = sum_{i'} T1(i, i') psi(k, i', j, a)   (i' ascending, from 0.0)
//       then, continuing the same sum, + sum_{j'} T2(j, j') psi(k, i, j', a)   (j' ascending)
//   c = sum_{a'} t_k(a, a') psi(k, i, j, a')   (a' ascending, from 0.0)
//   q = sum_{a'} up(k-1)(a, a') psi(k-1, i, j, a')   (k > kmin; a' ascending, from 0.0)
//       then, continuing, + sum_{a'} down(k+1)(a, a') psi(k+1, i, j, a')   (k < J)
//   d = V_k(i, j, a) + g2_j rot_k,  rot_k = J(J+1) - 2k^2 (an exact integer)
//   out = ((s + (g1_i + g2_j) c) + d psi(k, i, j, a)) - g2_j q
// the last term only when the basis has more than one block. The coupling
// matrices are used as given: down(k+1) is up(k) transposed to rounding, so the
// operator is symmetric to rounding, not to the bit.
//
// apply(in, out, team): the fast action. Every sum above in its order,
// vectorised across the angular index a (each lane an independent output) in
// register blocks of several outputs sharing each loaded row. The work is cut
// into pieces of whole outputs that the team hands out: whole projection
// blocks when the team has no more threads than there are blocks (one team
// run; a piece writes nothing another reads), otherwise first one
// piece per (k, j) (the input copied into padded rows and the T1 part of s),
// then one per (k, i) (the rest of every output of that row). No sum is split
// between threads, so the result is the same bits for any number of threads
// and either cut, equal bit for bit to apply_plain, the plain loops kept as
// the reference. Allocates nothing. One apply at a time per object; the team
// must not be running other work.
//
// Storage (allocated once by the constructor): padded copies of the angular
// matrices, the diagonal d and g1 + g2, and four work grids of the block's size
// with the angular index padded to whole vectors (storage_bytes()). The basis
// must outlive the operator.
// Cost of one apply: per grid point 2 (nr1 + nr2) + 2 n (1 + neighbours) + 4
// (+ 2 with couplings) flops (flops()).
#include <cstddef>
#include <memory>
#include <span>

#include "parallel/thread_team.h"
#include "rovib/rotational_basis.h"

namespace wexla::rovib {

class RotationalHamiltonian {
public:
  explicit RotationalHamiltonian(const RotationalBasis& basis);
  ~RotationalHamiltonian();
  RotationalHamiltonian(const RotationalHamiltonian&) = delete;
  RotationalHamiltonian& operator=(const RotationalHamiltonian&) = delete;

  int dim() const { return basis_.dim(); }
  // out = H in; in.size() == out.size() == dim(), in and out distinct.
  void apply(std::span<const double> in, std::span<double> out, parallel::ThreadTeam& team);
  // The same action by plain loops on one thread. Allocates nothing.
  void apply_plain(std::span<const double> in, std::span<double> out) const;

  // Multiplications and additions of one apply, padding excluded.
  double flops() const;
  // Bytes the operator holds (not counting the basis).
  std::size_t storage_bytes() const;
  const RotationalBasis& basis() const { return basis_; }

private:
  struct Kernel;
  const RotationalBasis& basis_;
  std::unique_ptr<Kernel> kernel_;
};

// Multiplications and additions of one apply on a basis of `blocks` projection
// blocks of nr1 x nr2 x n points.
double rotational_flops(int nr1, int nr2, int n, int blocks);

// Bytes of a RotationalBasis of J, parity flag p and nr1 x nr2 x n points per
// block together with its RotationalHamiltonian: for a memory estimate before
// either is built.
std::size_t rotational_storage_bytes(int nr1, int nr2, int n, int J, int p);

}  // namespace wexla::rovib
