/*
 * Advances a three-term recurrence by one operator application per step, with two vector buffers
 * that trade roles through pointers and a third that takes the operator's output. start() or
 * resume() must fill the buffers before the first step(), and both reset the step count and the
 * exhausted flag that step() checks. Inside step() the order is fixed: the first sum gives alpha,
 * the second needs it to form the residual, and the last pass divides by the residual's norm.
 */
#include "lanczos/recursion.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <utility>

#include "parallel/fixed_sum.h"

// The passes' lambdas return SumLanes by value, inline in this file only
// (fixed_sum.h).
#pragma GCC diagnostic ignored "-Wpsabi"

namespace wexla::lanczos {

using parallel::load_lanes;
using parallel::splat;
using parallel::store_lanes;
using parallel::SumLanes;

Recursion::Recursion(BlockOperator& op, int max_steps)
    : op_(op), a_(static_cast<std::size_t>(op.dim())), b_(a_.size()), h_(a_.size()), q_(&a_), q0_(&b_),
      sums_(parallel::chunk_count(a_.size())), alpha_(static_cast<std::size_t>(max_steps)),
      beta_(static_cast<std::size_t>(max_steps)) {
  assert(max_steps >= 1);
  const std::vector<std::size_t> starts = op.piece_starts();
  // layout_ keeps its default value when the operator names no pieces or the dimension is 0.
  if (!starts.empty() && !a_.empty()) layout_ = parallel::ChunkPieces(a_.size(), starts);
}

void Recursion::start(std::span<const double> q1) {
  assert(q1.size() == h_.size());
  q_ = &a_;
  q0_ = &b_;
  std::copy(q1.begin(), q1.end(), q_->begin());
  // The first step still evaluates beta_prev * q0 with beta_prev = 0, so an infinity or NaN left
  // here by an earlier run would turn alpha into NaN.
  std::fill(q0_->begin(), q0_->end(), 0.0);
  steps_ = 0;
  exhausted_ = false;
}

void Recursion::resume(int k, std::span<const double> q_k, std::span<const double> q_k_minus_1,
                       std::span<const double> alpha, std::span<const double> beta) {
  assert(k >= 2 && k - 1 <= max_steps() && q_k.size() == h_.size() && q_k_minus_1.size() == h_.size());
  assert(alpha.size() >= static_cast<std::size_t>(k - 1) && beta.size() >= static_cast<std::size_t>(k - 1));
  q_ = &a_;
  q0_ = &b_;
  std::copy(q_k.begin(), q_k.end(), q_->begin());
  std::copy(q_k_minus_1.begin(), q_k_minus_1.end(), q0_->begin());
  std::copy(alpha.begin(), alpha.begin() + (k - 1), alpha_.begin());
  std::copy(beta.begin(), beta.begin() + (k - 1), beta_.begin());
  // For k = 5, four pairs are restored and steps_ is 4: the next step reads beta_[3] as beta_prev
  // and writes index 4.
  steps_ = k - 1;
  exhausted_ = false;
}

void Recursion::step(parallel::ThreadTeam& team, std::span<double> copy_next) {
  assert(steps_ < max_steps() && !exhausted_);
  assert(copy_next.empty() || copy_next.size() == h_.size());
  const std::size_t n = h_.size();
  const double beta_prev = steps_ > 0 ? beta_[static_cast<std::size_t>(steps_ - 1)] : 0.0;
  op_.apply(*q_, h_, team);
  ++matvecs_;
  const double* h = h_.data();
  const double* q = q_->data();
  double* q0 = q0_->data();

  // alpha = sum (h - beta q0) q.
  const SumLanes beta_v = splat(beta_prev);
  const double alpha = parallel::fixed_sum(
      team, n, sums_,
      [&](std::size_t begin, std::size_t end) {
        return parallel::chunk_sum(
            begin, end,
            [&](std::size_t i) { return (load_lanes(h + i) - beta_v * load_lanes(q0 + i)) * load_lanes(q + i); },
            [&](std::size_t i) { return (h[i] - beta_prev * q0[i]) * q[i]; });
      },
      layout_);

  // t = (h - alpha q) - beta q0 over q0, ss = sum t^2.
  const SumLanes alpha_v = splat(alpha);
  const double ss = parallel::fixed_sum(
      team, n, sums_,
      [&](std::size_t begin, std::size_t end) {
        return parallel::chunk_sum(
            begin, end,
            [&](std::size_t i) {
              const SumLanes t = (load_lanes(h + i) - alpha_v * load_lanes(q + i)) - beta_v * load_lanes(q0 + i);
              // The old q0 value is read before t replaces it, so this pass must visit each index
              // just once.
              store_lanes(q0 + i, t);
              return t * t;
            },
            [&](std::size_t i) {
              const double t = (h[i] - alpha * q[i]) - beta_prev * q0[i];
              q0[i] = t;
              return t * t;
            });
      },
      layout_);
  const double beta = std::sqrt(ss);
  alpha_[static_cast<std::size_t>(steps_)] = alpha;
  beta_[static_cast<std::size_t>(steps_)] = beta;
  ++steps_;
  // The pair is already stored and counted, so alpha() and beta() include this last step. Only an
  // exact zero stops here; a tiny beta still divides.
  if (beta == 0.0) {
    // The Krylov space is invariant: T_k holds exact eigenvalues of the block.
    exhausted_ = true;
    return;
  }

  // q_{k+1} = t / beta, over t (and into copy_next).
  double* copy = copy_next.empty() ? nullptr : copy_next.data();
  // With t = (0.3, 0.4), ss is 0.25 and beta 0.5, giving (0.6, 0.8).
  parallel::for_chunks(
      team, n,
      [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
          const double v = q0[i] / beta;
          q0[i] = v;
          if (copy != nullptr) copy[i] = v;
        }
      },
      layout_);
  // A span taken from current() before this step still shows q_k, until the next step overwrites
  // that buffer.
  std::swap(q_, q0_);
}

}  // namespace wexla::lanczos
