#pragma once
// A polynomial of a block operator that keeps the order of its low
// eigenvalues and compresses the rest: the Chebyshev filter
//   q(H) = -(-1)^d T_d((H - c) / e),   c = (a + b) / 2,  e = (b - a) / 2,
// T_d the Chebyshev polynomial of degree d >= 1 and [a, b] the damped
// interval, b at or above the largest eigenvalue of H. On [a, b] q lies in
// [-1, 1]; below a it decreases steeply and monotonically (q(a) = -1, slope
// q'(a) = d^2 / e, growing further down), so the eigenvalues of H below a
// are those of q(H) below -1 in the same order, spread apart, and the
// stiff rest of the spectrum (the grid's kinetic and potential extremes)
// shrinks into [-1, 1]. The Lanczos recursion on q(H) then needs far fewer
// steps for the low levels (fewer Lanczos vectors, Ritz vectors and checks)
// for about as many applications of H as on H itself; the eigenvectors are
// those of H.
//
// apply(in, out, team): the three-term recurrence on vectors,
//   w_0 = in,  w_1 = (H in - c in) s,  w_{j+1} = 2 (H w_j - c w_j) s - w_{j-1},
//   out = -(-1)^d w_d,   s = 1 / e,
// d applications of H on `team` and element-wise updates (each element's
// operations in this order, on the chunks of parallel/fixed_sum.h laid out as
// H's output): the same bits for any team when H's apply is. value(x) is the
// same recurrence on a number. Storage: three work vectors of H's dimension,
// allocated by the constructor; apply allocates nothing. One apply at a time.
// Cost: d applications of H plus 4 d dim flops.
#include <span>
#include <vector>

#include "lanczos/block_operator.h"
#include "parallel/fixed_sum.h"
#include "parallel/thread_team.h"

namespace wexla::rovib {

class ChebyshevFilter final : public lanczos::BlockOperator {
public:
  // degree >= 1, a < b; h must outlive the filter.
  ChebyshevFilter(lanczos::BlockOperator& h, int degree, double a, double b);

  int dim() const override { return h_.dim(); }
  void apply(std::span<const double> in, std::span<double> out, parallel::ThreadTeam& team) override;
  double flops() const override;
  std::vector<std::size_t> piece_starts() const override { return h_.piece_starts(); }

  int degree() const { return degree_; }
  double a() const { return a_; }
  double b() const { return b_; }
  // q(x), and its slope at a, d^2 / e.
  double value(double x) const;
  double slope_at_a() const;

private:
  lanczos::BlockOperator& h_;
  int degree_;
  double a_, b_, c_, s_;
  std::vector<double> w0_, w1_, hw_;
  parallel::ChunkPieces layout_;
};

}  // namespace wexla::rovib
