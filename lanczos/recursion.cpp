#include "lanczos/recursion.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "angular/recursion_ops.h"

namespace wexla::lanczos {

Recursion::Recursion(BlockOperator& op, int max_steps)
    : op_(op), q_(static_cast<std::size_t>(op.dim())), q0_(static_cast<std::size_t>(op.dim())),
      h_(static_cast<std::size_t>(op.dim())), alpha_(static_cast<std::size_t>(max_steps)),
      beta_(static_cast<std::size_t>(max_steps)) {
  assert(max_steps >= 1);
}

void Recursion::start(std::span<const double> q1) {
  assert(q1.size() == q_.size());
  std::copy(q1.begin(), q1.end(), q_.begin());
  std::fill(q0_.begin(), q0_.end(), 0.0);
  steps_ = 0;
  exhausted_ = false;
}

void Recursion::step() {
  assert(steps_ < max_steps() && !exhausted_);
  const int n = dim();
  const double beta_prev = steps_ > 0 ? beta_[steps_ - 1] : 0.0;
  op_.apply(q_, h_);
  ++matvecs_;
  double alpha = 0.0;
  sum2(n, h_, q_, q0_, alpha, beta_prev);
  double ss = 0.0;
  sum3(n, h_, q_, q0_, alpha, beta_prev, ss);
  const double beta = std::sqrt(ss);
  alpha_[steps_] = alpha;
  beta_[steps_] = beta;
  ++steps_;
  if (beta == 0.0) {
    // The Krylov space is invariant: T_k holds exact eigenvalues of the block.
    exhausted_ = true;
    return;
  }
  part1(n, h_, q_, q0_, beta);
}

}  // namespace wexla::lanczos
