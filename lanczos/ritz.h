#pragma once
// Eigenvectors of the Lanczos tridiagonal T_k for given eigenvalues, by inverse
// iteration, and the Ritz vectors they define.
//
// T_k: diagonal alpha(0..k-1), off-diagonal beta(0..k-2) (0-based spans; a
// longer beta is read only up to k-2).
#include <span>
#include <vector>

#include "lanczos/untouched.h"
#include "parallel/thread_team.h"

namespace wexla::lanczos {

// The values whose eigenvectors are made side by side (eigenvectors), at most.
inline constexpr int kSideBySide = 8;

class TridiagonalVectors {
public:
  // Work storage for matrices of order up to `capacity`, allocated here once:
  // 7 capacity values, and 17 capacity more for eigenvectors side by side
  // (`side_by_side`; without, eigenvectors() makes them one at a time); the
  // pages beyond the largest order used (and the start vector) stay
  // untouched.
  explicit TridiagonalVectors(int capacity, bool side_by_side = true);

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
  // The eigenvectors of T_k for 2 .. kSideBySide values theta, each bit for
  // bit eigenvector(alpha, beta, k, theta[l], s) with an empty `against`,
  // interleaved: component i of value l at lanes[i * kSideBySide + l]
  // (lanes.size() >= k kSideBySide). The values side by side, each in a lane
  // of a vector of doubles doing the very operations of the single value
  // (the branch of a row interchange taken per lane by a selection of the
  // same operands), so that the chains of dependent operations of several
  // values share the machine's latency. Needs the side-by-side storage.
  // Cost: about that of one eigenvector for all of them.
  void eigenvectors(std::span<const double> alpha, std::span<const double> beta, int k, std::span<const double> theta,
                    std::span<double> lanes);
  bool side_by_side() const { return !lane_dl_.empty(); }

private:
  // Written up to the order of each call before they are read, so that
  // only the pages of the orders used are touched (untouched.h).
  std::vector<double> start_;            // fixed pseudo-random right-hand side
  Untouched<double> d_, du_, du2_, dl_;  // LU factors of T - theta I
  Untouched<double> rd_;                 // 1 / d_
  Untouched<char> swapped_;              // row interchange at elimination step i
  // Side by side, lane l of row i at i * kSideBySide + l: the multipliers,
  // the reciprocal pivots; the interchanges, one bit per lane (du and du2
  // are formed again from them where the solves need them).
  Untouched<double> lane_dl_, lane_rd_;
  Untouched<unsigned char> lane_swapped_;
};

// The Ritz vectors y_l = sum_{k=1..K} s_l(k) q_k, formed by blocked updates.
//
// add_ritz_terms adds the terms of a run of Lanczos vectors (a panel) to every
// output: y_l(p) = (...(y_l(p) + c(0, l) q_0(p)) + c(1, l) q_1(p)) + ...,
// each element's terms added one by one in the order of the vectors, so that
// a sequence of calls in ascending k gives, for every element, the sum of the
// plain double loop over k from y = 0, bit for bit. The work is cut into
// tiles of kRitzTile components (fixed: the bits do not depend on the team),
// shared out on the team. Inside a tile the vectors are taken kRitzPanel at a
// time; for each panel every output's tile is updated in register blocks of a
// few outputs times a few machine vectors of components, which hold their
// partial sums in registers over the panel's vectors: every q value loaded
// serves several outputs and every coefficient several components. A tile of
// the outputs (count x 256 values) and of a panel (64 x 256) stay in the
// core's cache while the panels pass. The kernel reads the given vectors,
// coefficients and outputs only inside their bounds.
//
// The two ways of the solver (solver.h):
//   - kept vectors: one call with all K vectors (K dim values kept during the
//     first pass), outputs count x dim;
//   - second pass: the recursion run again, its vectors buffered kRitzPanel at
//     a time (RitzPanel, kRitzPanel dim values) and each full buffer added in
//     one call.
// Cost: 2 K count dim flops either way.
inline constexpr int kRitzTile = 256;
inline constexpr int kRitzPanel = 64;

// y[l] += sum_k c[k * y.size() + l] q[k] in the order above; every y[l] and
// q[k] of the same length, c.size() == q.size() * y.size(); y[l] distinct
// from every q[k].
void add_ritz_terms(parallel::ThreadTeam& team, std::span<const std::span<double>> y, std::span<const double* const> q,
                    std::span<const double> c);

// A buffer of up to kRitzPanel Lanczos vectors of one block with their
// coefficients, for the second pass: the vectors are added to the outputs
// when the buffer is full and by flush().
class RitzPanel {
public:
  // Outputs y (each of length dim; must outlive the panel). Storage
  // kRitzPanel (dim + y.size()) values, allocated here.
  RitzPanel(std::span<const std::span<double>> y, int dim);
  // The same with the panel's kRitzPanel vectors in the caller's storage:
  // `rows`, kRitzPanel distinct buffers of dim values each, none among y,
  // which must outlive the panel (the second pass writes over kept vectors
  // it no longer needs: no fresh memory). Storage kRitzPanel y.size() values.
  RitzPanel(std::span<const std::span<double>> y, std::span<double* const> rows, int dim);
  // Adds q with the coefficients coefficient[l] of the outputs y[l]
  // (possibly later, in order); may run add_ritz_terms on `team`.
  void add(parallel::ThreadTeam& team, std::span<const double> q, std::span<const double> coefficient);
  // The same in two parts, for a writer that fills the buffer itself: next()
  // is where the next vector goes (dim values), push() adds it with its
  // coefficients.
  std::span<double> next();
  void push(parallel::ThreadTeam& team, std::span<const double> coefficient);
  // Adds what is buffered.
  void flush(parallel::ThreadTeam& team);

private:
  std::span<const std::span<double>> y_;
  std::size_t dim_;
  int buffered_ = 0;
  std::vector<double> q_;  // kRitzPanel x dim, unless the rows are the caller's
  std::vector<double> c_;  // kRitzPanel x y.size()
  std::vector<double*> writable_;
  std::vector<const double*> rows_;  // the same
};

// Normalises y (squared norm summed serially in ascending order) and gives it
// the sign that makes its first component of largest magnitude positive.
void normalise_with_sign(std::span<double> y);

}  // namespace wexla::lanczos
