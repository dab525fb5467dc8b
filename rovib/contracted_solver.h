#pragma once
// The levels of one rotational block (J, parity) of RotationalBasis by a
// two-step contraction: the eigenstates of each projection block k alone,
// then the whole block's Hamiltonian in the basis of those states.
//
// Step 1 (solve_projections): for each k, the eigenpairs of the diagonal
// block H_kk = T1 + T2 + (g1 + g2) t_k + g2 [jj - 2k^2] + V_k
// (projection_hamiltonian.h) up to an absolute energy `top`, by the Lanczos
// solver (lanczos/solver.h: its block 0 a limit-only 1 x 1 operator of value
// `reference`, so that its limit is `top`; one block per k, side by side).
// The Ritz vectors are then made an exact Rayleigh-Ritz basis of their span:
// S = Phi^T Phi and A = Phi^T H_kk Phi, Phi' = Phi X U with X = V s^{-1/2}
// (the eigenvectors V of S with eigenvalue s > 1e-10, so nearly parallel Ritz
// vectors count once) and U the eigenvectors of X^T A X (tql): Phi' is
// orthonormal to rounding, Phi'^T H_kk Phi' diagonal with the energies e. The
// states of energy <= top are kept, each with its residual ||H_kk phi - e phi||.
// Block k's grid, points and kinetic matrix are those of every J and parity,
// so the states of one k serve both parity blocks of a J and, with jj not
// J(J+1), other J (step 2 adds the difference).
//
// Step 2 (contracted_levels): the matrix of the block's Hamiltonian in the
// states of k = kmin .. J (N = their number):
//   within k:  diag(e_k) + (J(J+1) - jj) Phi_k^T g2 Phi_k   (the second term when jj != J(J+1))
//   k+1 <- k:  -Phi_{k+1}^T (g2 up(k)) Phi_k   (rotational_hamiltonian.h), its transpose above
// only the states whose diagonal element is <= top taken; all its eigenpairs
// by tql (dvr/tql.h, on the matrix scaled by 2^16 so that no coupling falls
// under tql's absolute threshold); those up to `limit` expanded to the
// block's own basis (RotationalBasis::index), y_k = Phi_k c_k, and each
// level's bound the residual ||H y - E y|| under the full
// RotationalHamiltonian, the bound of the direct method's levels
// (|beta_k s_k|, lanczos/solver.h): E lies within it of an eigenvalue of the
// block. The vectors are orthonormal to rounding (orthonormal states of
// distinct k).
//
// Sums: the inner products and combinations of vector_set.h (each over its
// index ascending), the angular couplings over a' ascending as the
// Hamiltonian's, each residual norm in the fixed partition of
// parallel/fixed_sum.h, the small dense products over their inner index
// ascending: every order depends on the sizes alone, so the levels are the
// same bits for any thread count.
//
// Cost, per block of J with N states: step 1 as the Lanczos solves of J + 1
// (or J) grids of nr1 nr2 n points, plus per k 2 n_k^2 dim_k flops of inner
// products and n_k applies; step 2 about 2 dim_k n_k (n_{k+1} + n) flops per
// coupling, (4/3 + 1) N^3 for tql on one thread, 2 dim L N for the vectors and
// one apply of the block's Hamiltonian per level.
#include <span>
#include <vector>

#include "lanczos/solver.h"
#include "parallel/thread_team.h"
#include "rovib/rotational_basis.h"
#include "rovib/vector_set.h"

namespace wexla::rovib {

// The states of one projection block k.
struct ProjectionStates {
  int k = 0;
  double jj = 0;                  // the J(J+1) of their centrifugal term
  std::vector<double> energies;   // ascending, hartree
  std::vector<double> residuals;  // ||H_kk phi - e phi||, hartree
  VectorSet vectors;              // block k's grid (nr1 nr2 n values), orthonormal
  int count() const { return static_cast<int>(energies.size()); }
};

// Step 1 of the blocks ks of `basis` (each kmin <= k <= J), block ks[i] with
// J(J+1) replaced by jj[i]: every state up to `top` (hartree, above
// `reference`).
// `settings`' limit and vectors are set here; its threads are those of
// the solve and of the products after it. The Lanczos runs (lanczos::BlockRun,
// block 0 the reference) go to `runs` when given.
std::vector<ProjectionStates> solve_projections(const RotationalBasis& basis, std::span<const int> ks,
                                                std::span<const double> jj, double reference, double top,
                                                lanczos::Settings settings,
                                                std::vector<lanczos::BlockRun>* runs = nullptr);

struct ContractedLevels {
  std::vector<lanczos::Level> levels;  // ascending energy, copies = 1, vector in the block's layout
  int states = 0;                      // N
  std::vector<int> per_k;              // states of each k, kmin first
  double seconds_matrix = 0, seconds_eigen = 0, seconds_vectors = 0, seconds_bounds = 0;
};

// Step 2 of `basis` with `states` holding one entry per k = kmin .. J (in
// order): the levels up to `limit` (hartree), block index `block` in each.
ContractedLevels contracted_levels(const RotationalBasis& basis, std::span<const ProjectionStates> states, double limit,
                                   double top, int block, parallel::ThreadTeam& team);

}  // namespace wexla::rovib
