#pragma once
// The plain three-term Lanczos recursion on one block operator.
//
// With q_1 the start vector, q_0 = 0, beta_0 = 0, step k (k = 1, 2, ...) is
//   h = H q_k
//   alpha_k = sum (h - beta_{k-1} q_{k-1}) q_k                 (pass 1)
//   t = (h - alpha_k q_k) - beta_{k-1} q_{k-1}, ss = sum t^2   (pass 2)
//   beta_k = sqrt(ss)
//   q_{k+1} = t / beta_k, q_{k-1} forgotten                    (pass 3)
// Each sum in the fixed partition of parallel/fixed_sum.h (chunks of 2048
// elements, eight interleaved lanes, pairwise trees), which depends on dim()
// alone; the element-wise updates are per element. The three passes run on
// the team given to step(), chunk by chunk (t is written over q_{k-1} in
// pass 2, q_{k+1} over t in pass 3: no vector is copied; the chunks laid out
// as the operator's output, BlockOperator::piece_starts), so a step gives the
// same bits on every team and every machine, and a second run from the same
// start vector reproduces every q_k. No reorthogonalisation: copies of
// converged levels appear and are merged by the checks. The tridiagonal T_k
// has diagonal alpha_1..alpha_k, off-diagonal beta_1..beta_{k-1}; beta_k is
// the residual norm of step k.
//
// Storage: three vectors of dim(), the chunk sums, and alpha, beta of
// capacity max_steps, all allocated by the constructor; step() allocates
// nothing. Cost of a step: one apply of the operator plus about 10 dim()
// flops and 9 dim() values moved.
#include <span>
#include <vector>

#include "lanczos/block_operator.h"
#include "lanczos/untouched.h"
#include "parallel/fixed_sum.h"
#include "parallel/thread_team.h"

namespace wexla::lanczos {

class Recursion {
public:
  // max_steps >= 1; the operator must outlive the recursion.
  Recursion(BlockOperator& op, int max_steps);

  // Sets q_1 (normalised by the caller) and forgets every step.
  void start(std::span<const double> q1);
  // The state after step k - 1 of an earlier run from the same start: q_k,
  // q_{k-1} (k >= 2) and alpha_1..alpha_{k-1}, beta_1..beta_{k-1}. The next
  // step is step k, with the bits of that run.
  void resume(int k, std::span<const double> q_k, std::span<const double> q_k_minus_1, std::span<const double> alpha,
              std::span<const double> beta);
  // One step (steps() < max_steps()) on `team`. When `copy_next` is not
  // empty (dim() values) q_{k+1} is also written there, in the same pass. A
  // beta_k of exactly 0 (an invariant subspace) leaves q_{k+1} undefined (and
  // copy_next untouched): exhausted() becomes true and the caller must not
  // step again.
  void step(parallel::ThreadTeam& team, std::span<double> copy_next = {});

  int steps() const { return steps_; }
  int max_steps() const { return static_cast<int>(alpha_.size()); }
  int dim() const { return static_cast<int>(h_.size()); }
  bool exhausted() const { return exhausted_; }
  // The vector that the next step applies H to: q_{steps()+1}.
  std::span<const double> current() const { return *q_; }
  // alpha_1..alpha_steps(), beta_1..beta_steps() (0-based spans).
  std::span<const double> alpha() const { return {alpha_.data(), static_cast<std::size_t>(steps_)}; }
  std::span<const double> beta() const { return {beta_.data(), static_cast<std::size_t>(steps_)}; }
  // alpha_1..alpha_k, beta_1..beta_k, k <= the steps made: T_k, which later
  // steps leave alone, so another thread may read it while the recursion
  // goes on (these do not read the step count).
  std::span<const double> alpha(int k) const { return {alpha_.data(), static_cast<std::size_t>(k)}; }
  std::span<const double> beta(int k) const { return {beta_.data(), static_cast<std::size_t>(k)}; }
  // Operator applications since construction.
  int matvecs() const { return matvecs_; }

private:
  BlockOperator& op_;
  std::vector<double> a_, b_, h_;
  std::vector<double>* q_;   // q_k: a_ or b_
  std::vector<double>* q0_;  // q_{k-1}: the other
  std::vector<double> sums_;
  parallel::ChunkPieces layout_;    // the operator's pieces (BlockOperator::piece_starts)
  Untouched<double> alpha_, beta_;  // written step by step (untouched.h)
  int steps_ = 0;
  int matvecs_ = 0;
  bool exhausted_ = false;
};

}  // namespace wexla::lanczos
