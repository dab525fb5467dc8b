#pragma once
// The plain three-term Lanczos recursion on one block operator.
//
// With q_1 the start vector, q_0 = 0, beta_0 = 0, step k (k = 1, 2, ...) is
//   h = H q_k
//   alpha_k = sum (h - beta_{k-1} q_{k-1}) q_k                 (sum2)
//   h = (h - alpha_k q_k) - beta_{k-1} q_{k-1}, ss = sum h^2   (sum3)
//   beta_k = sqrt(ss)
//   q_{k-1} <- q_k, q_k <- h / beta_k                          (part1)
// with the serial vector operations of angular/recursion_ops.h, so a second run
// from the same start vector reproduces every q_k bit for bit. No
// reorthogonalisation: copies of converged levels appear and are merged by the
// checks. The tridiagonal T_k has diagonal alpha_1..alpha_k, off-diagonal
// beta_1..beta_{k-1}; beta_k is the residual norm of step k.
//
// Storage: three vectors of dim() and alpha, beta of capacity max_steps, all
// allocated by the constructor; step() allocates nothing. Cost of a step: one
// apply of the operator plus about 6 dim() flops.
#include <span>
#include <vector>

#include "lanczos/block_operator.h"

namespace wexla::lanczos {

class Recursion {
public:
  // max_steps >= 1; the operator must outlive the recursion.
  Recursion(BlockOperator& op, int max_steps);

  // Sets q_1 (normalised by the caller) and forgets every step.
  void start(std::span<const double> q1);
  // One step (steps() < max_steps()). A beta_k of exactly 0 (an invariant
  // subspace) leaves q_{k+1} undefined: exhausted() becomes true and the caller
  // must not step again.
  void step();

  int steps() const { return steps_; }
  int max_steps() const { return static_cast<int>(alpha_.size()); }
  int dim() const { return static_cast<int>(q_.size()); }
  bool exhausted() const { return exhausted_; }
  // The vector that the next step applies H to: q_{steps()+1}.
  std::span<const double> current() const { return q_; }
  // alpha_1..alpha_steps(), beta_1..beta_steps() (0-based spans).
  std::span<const double> alpha() const { return {alpha_.data(), static_cast<std::size_t>(steps_)}; }
  std::span<const double> beta() const { return {beta_.data(), static_cast<std::size_t>(steps_)}; }
  // Operator applications since construction.
  int matvecs() const { return matvecs_; }

private:
  BlockOperator& op_;
  std::vector<double> q_, q0_, h_;
  std::vector<double> alpha_, beta_;
  int steps_ = 0;
  int matvecs_ = 0;
  bool exhausted_ = false;
};

}  // namespace wexla::lanczos
