#pragma once
// The J = 0 Hamiltonian of Basis (basis.h) on one symmetry block.
//
// apply(in, out): out = H in for block vectors. Evaluated on the full grid
// restricted to the pairs i >= j: with psi = unpack(in),
//   a(i,j,k) = sum_{i'} T_R(i,i') psi(i',j,k)     (i' ascending, from 0.0)
//   b(i,j,k) = sum_{j'} T_R(j,j') psi(i,j',k)     (j' ascending)
//   c(i,j,k) = sum_{k'} T_x(k,k') psi(i,j,k')     (k' ascending)
//   f = ((a + b) + (g_i + g_j) c) + V(i,j,k) psi(i,j,k)
// and out = pack(f). Because psi has the block's symmetry exactly, a(i,j) is
// +-b(j,i) bit for bit and f(j,i) = +-f(i,j); the fast path uses that and
// computes b for every (i,j), each sum in the order above, vectorised across k
// (each lane an independent output). The work is cut into pieces of whole
// outputs (one radial row i of psi, b and c; then the pairs of row i for f) that
// the thread team hands out; no sum is ever split between threads, so the
// result is the same bits for any number of threads and equal bit for bit to
// apply_plain, the full-grid loops kept as the reference.
// Two runs of the caller's team per apply. On the default grid one apply
// moves a few hundred kB between cores (input, b, output), which bounds the
// gain from threads.
//
// Storage (padded copies of T_R, T_x, V, g and the work grids) is allocated
// once by the constructor; apply allocates nothing. One apply at a time per
// object; the A1 and B2 operators are independent objects.
// Cost of one apply: 2 nr^3 nx + nr(nr +- 1) nx^2 flops plus a few per grid
// point (flops()).
#include <memory>
#include <span>
#include <vector>

#include "lanczos/block_operator.h"
#include "parallel/thread_team.h"
#include "rovib/basis.h"
#include "rovib/block.h"

namespace wexla::rovib {

class BlockHamiltonian final : public lanczos::BlockOperator {
public:
  // The basis must outlive the operator.
  BlockHamiltonian(const Basis& basis, Block block);
  ~BlockHamiltonian() override;

  int dim() const override { return basis_.dim(block_); }
  void apply(std::span<const double> in, std::span<double> out, parallel::ThreadTeam& team) override;
  // Multiplications and additions of one apply, padding excluded.
  double flops() const override;
  // Piece p of both team runs writes the pairs of radial row nr - 1 - p.
  std::vector<std::size_t> piece_starts() const override;

  // The same action by plain full-grid loops on one thread: the reference of
  // the tests. Allocates its own work grids.
  void apply_plain(std::span<const double> in, std::span<double> out) const;

  const Basis& basis() const { return basis_; }

private:
  struct Kernel;
  static std::unique_ptr<Kernel> make_kernel(const Basis& basis, Block block);
  const Basis& basis_;
  Block block_;
  std::unique_ptr<Kernel> kernel_;
};

// Multiplications and additions of one apply on `block` of `basis` (the same
// as BlockHamiltonian::flops).
double apply_flops(const Basis& basis, Block block);

}  // namespace wexla::rovib
