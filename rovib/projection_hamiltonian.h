#pragma once
// The Hamiltonian of one projection block k of a rotational basis
// (rotational_basis.h) alone: the diagonal block (k, k) of
// RotationalHamiltonian (rotational_hamiltonian.h), without the couplings to
// k - 1 and k + 1,
//   T1 + T2 + (g1 + g2) t_k + g2 [jj - 2k^2] + V_k
// on block k's grid R1 x R2 x x_k, vectors indexed (i nr2 + j) n + a. jj is
// the value of J(J+1) in the centrifugal term: the basis's own J(J+1) gives
// exactly block (k, k) of its rotational Hamiltonian; another value gives the
// block of another J on the same grid (block k's points and kinetic matrix do
// not depend on J or the parity), or with jj = 0 the J-independent part, to
// which g2 J(J+1) is added later.
//
// Sums, for the output at (i, j, a), in the order of RotationalHamiltonian's:
//   s = sum_{i'} T1(i, i') psi(i', j, a), continued + sum_{j'} T2(j, j') psi(i, j', a)
//   c = sum_{a'} t_k(a, a') psi(i, j, a')
//   out = ((s + (g1_i + g2_j) c) + d psi(i, j, a)),  d = V_k(i, j, a) + g2_j (jj - 2k^2)
// With jj = J(J+1) of the basis the output equals, bit for bit, the block k
// part of RotationalHamiltonian::apply on an input that is zero outside block
// k: there the coupling sum is +0.0 and subtracting g2 x +0.0 changes no bit.
//
// apply(in, out, team): vectorised across the angular index a in register
// blocks (register_kernel.h); on a team of one the whole block in one piece,
// otherwise one piece per j (the T1 sums) then one per i (the rest). No sum is
// split between threads: the same bits for any team, equal to apply_plain.
// Allocates nothing; one apply at a time per object. The basis must outlive
// the operator.
// Storage: the padded angular matrix, the diagonal d, g1 + g2 and three work
// grids of nr1 nr2 np values, np = n padded to whole vectors.
// Cost of one apply: per grid point 2 (nr1 + nr2) + 2 n + 4 flops.
#include <cstddef>
#include <memory>
#include <span>

#include "lanczos/block_operator.h"
#include "parallel/thread_team.h"
#include "rovib/rotational_basis.h"

namespace wexla::rovib {

class ProjectionHamiltonian final : public lanczos::BlockOperator {
public:
  // Block k (basis.kmin() <= k <= basis.J()) with J(J+1) replaced by jj.
  ProjectionHamiltonian(const RotationalBasis& basis, int k, double jj);
  ~ProjectionHamiltonian() override;
  ProjectionHamiltonian(const ProjectionHamiltonian&) = delete;
  ProjectionHamiltonian& operator=(const ProjectionHamiltonian&) = delete;

  int k() const { return k_; }
  double jj() const { return jj_; }
  int dim() const override { return basis_.block_dim(); }
  // out = H_kk in; in.size() == out.size() == dim(), in and out distinct.
  void apply(std::span<const double> in, std::span<double> out, parallel::ThreadTeam& team) override;
  // The same action by plain loops on one thread. Allocates nothing.
  void apply_plain(std::span<const double> in, std::span<double> out) const;
  double flops() const override;
  const RotationalBasis& basis() const { return basis_; }

private:
  struct Kernel;
  const RotationalBasis& basis_;
  int k_;
  double jj_;
  std::unique_ptr<Kernel> kernel_;
};

}  // namespace wexla::rovib
