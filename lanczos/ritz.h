#pragma once
// Eigenvectors of the Lanczos tridiagonal T_k for given eigenvalues, by inverse
// iteration, and the Ritz vectors they define.
//
// T_k: diagonal alpha(0..k-1), off-diagonal beta(0..k-2) (0-based spans; a
// longer beta is read only up to k-2).
#include <span>
#include <vector>

#include "lanczos/block_operator.h"
#include "parallel/thread_team.h"

namespace wexla::lanczos {

class TridiagonalVectors {
public:
  // Work storage for matrices of order up to `capacity`, allocated here once.
  explicit TridiagonalVectors(int capacity);

  // s = the normalised eigenvector of T_k for the eigenvalue theta (accurate
  // to a few units of rounding of ||T_k||, e.g. from Sturm bisection): three
  // solves of (T_k - theta I) x = x_previous by Gaussian elimination with
  // partial pivoting (a pivot below eps ||T_k|| replaced by eps ||T_k||;
  // multiplications by the reciprocal pivots), from a fixed pseudo-random
  // vector, each result normalised. `against` holds already computed
  // eigenvectors of numerically equal eigenvalues (a cluster that bisection
  // cannot split); s is made orthogonal to them after each solve (modified
  // Gram-Schmidt in their order). s.size() >= k, k <= capacity.
  // Cost: about 20 k flops per solve, plus 4 k per vector of `against`.
  void eigenvector(std::span<const double> alpha, std::span<const double> beta, int k, double theta,
                   std::span<double> s, std::span<const std::span<const double>> against = {});

private:
  std::vector<double> start_;              // fixed pseudo-random right-hand side
  std::vector<double> d_, du_, du2_, dl_;  // LU factors of T - theta I
  std::vector<double> rd_;                 // 1 / d_
  std::vector<char> swapped_;              // row interchange at elimination step i
};

// The Ritz vectors y_i = sum_{k=1..K} s_i(k) q_k of a second pass of the
// recursion. Each element is accumulated in ascending k: y_i(p) = y_i(p) +
// s_i(k) q_k(p), one step after the other, so the result is that of the plain
// double loop bit for bit. The vectors q_k are buffered (16 at a time) and
// added tile by tile, so that a tile of y_i stays in cache over 16 steps.
// With a thread team the tiles are shared out among its threads: a tile is a
// fixed set of whole outputs, so the bits do not depend on the team's size.
// Storage (count + 16) dim + 16 count values, allocated by the constructor.
class RitzAccumulator {
public:
  // `count` vectors of length `dim`, zeroed; `team` (optional, must outlive
  // the accumulator, not running anything else meanwhile) adds the tiles.
  RitzAccumulator(int count, int dim, parallel::ThreadTeam* team = nullptr);
  // Adds coefficient[i] * q to y_i for every i (possibly later, in order);
  // q.size() == dim, coefficient.size() == count().
  void add(std::span<const double> q, std::span<const double> coefficient);
  int count() const { return count_; }
  // y_i, with everything added so far.
  std::span<double> vector(int i);

private:
  void flush();
  int count_ = 0;
  int dim_ = 0;
  int buffered_ = 0;
  parallel::ThreadTeam* team_ = nullptr;
  std::vector<double> y_;  // count x dim
  std::vector<double> q_;  // buffered vectors
  std::vector<double> c_;  // their coefficients, count per vector
};

// Normalises y (squared norm summed serially in ascending order) and gives it
// the sign that makes its first component of largest magnitude positive.
void normalise_with_sign(std::span<double> y);

}  // namespace wexla::lanczos
