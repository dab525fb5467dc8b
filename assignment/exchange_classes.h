#pragma once
// The exchange class of each level of one rotational block (J, parity) of a
// molecule with two equal end atoms, from the level's vector: the expectation
// value <v|P12|v> of the exchange (rovib/exchange.h), +1 or -1 on an exact
// eigenvector of a basis closed under it.
//
// Near-degenerate levels of opposite exchange share a parity block (water's
// J = 20 (000) 20_0,20 / 20_1,20, 1e-5 cm-1 apart): an iterative solver gives
// any mixture of such a pair, and where the pair lies closer than its merge
// tolerance it reports one level whose vector is the mixture. So:
//   1. x_i = <v_i|P|v_i> for every level.
//   2. Clusters: runs of levels, in ascending energy, each within `cluster`
//      of the previous one (a level alone is a cluster of one).
//   3. A cluster with some 1 - |x_i| > `pure` is treated: on the span of its
//      vectors V and their images PV (orthonormalised through the Gram
//      matrix, directions of Gram eigenvalue below kRankFloor dropped), P is
//      diagonalised and its eigenvectors split by the sign of their
//      eigenvalue into the two classes; in each class H is diagonalised
//      (from the images HV, HPV). Each such vector y, with its Rayleigh
//      quotient theta, is kept when its residual ||H y - theta y|| is at most
//      `bound_max` (the solver's convergence criterion); the cluster's levels
//      are replaced by the kept ones when there are at least as many as
//      there were levels, and left as they were otherwise (a basis not closed
//      under the exchange: the rotated vectors would be worse eigenvectors
//      than the given ones). A merged pair comes out as two levels.
//   4. A cluster whose every |x_i| is within `pure` of 1 is left exactly as
//      given: no vector, energy or bound changes.
// Energies of a treated cluster: the Rayleigh quotients of the kept vectors,
// each the energy of the vector that is saved with it (the given energies of a
// merged pair belong to no single vector, and for the others the two differ
// by about the square of the residual over the gap); bounds: their residuals,
// an eigenvalue of H lying within that of each.
//
// Cost: one application of P per level; per treated cluster of m levels, 2m
// more of P, 2m of H and O(m^2) dot products of the block's dimension. The
// sums are plain loops in ascending index and the applications give the same
// bits for any team, so the result is the same bits for any thread count.
// The operators must be those of the levels' block (the exchange built on the
// block's basis, one radial grid for both distances).
#include <span>
#include <vector>

#include "lanczos/block_operator.h"
#include "parallel/thread_team.h"
#include "rovib/exchange.h"

namespace wexla::assignment {

// Gram eigenvalues (of vectors of norm 1) below this leave the treated span.
inline constexpr double kRankFloor = 1e-10;
// A span is closed under P when every eigenvalue of P on it is within this of +-1.
inline constexpr double kSpanClosed = 1e-6;

struct ExchangeSettings {
  double pure = 1e-10;         // 1 - |<P>| up to this: the vector is pure
  double cluster = 0;          // hartree: levels closer than this form one cluster (1 cm-1 in the programs)
  double residual_max = 1e-5;  // hartree: the largest residual of a kept rotated vector
};

struct BlockLevel {
  double energy = 0;  // hartree
  double bound = 0;
  std::span<const double> vector;  // normalised
};

struct ClassifiedLevel {
  int source = 0;     // the given level it comes from (of a treated cluster: the one it overlaps most)
  double energy = 0;  // hartree
  double bound = 0;
  std::vector<double> vector;  // the rotated vector of a treated cluster; empty: the source's vector as given
  double exchange = 0;         // <v|P|v>
  bool treated = false;        // of a treated cluster
  int sign() const { return exchange >= 0 ? 1 : -1; }
};

// The levels in ascending energy (the solver's order); the result in
// ascending energy too.
std::vector<ClassifiedLevel> classify_exchange(std::span<const BlockLevel> levels, rovib::ExchangeOperator& exchange,
                                               lanczos::BlockOperator& hamiltonian, parallel::ThreadTeam& team,
                                               const ExchangeSettings& settings);

// All eigenvalues (ascending) and eigenvectors of the symmetric n x n matrix a
// (column-major, both triangles read as their mean) by cyclic Jacobi
// rotations, for the small matrices of a cluster; any scale. vectors: n x n,
// column j for values[j]. Same input, same bits.
void small_symmetric_eigen(std::span<const double> a, int n, std::vector<double>& values, std::vector<double>& vectors);

}  // namespace wexla::assignment
