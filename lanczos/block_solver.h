#pragma once
// The numerical driver of one block of a solve (solver.h): its Lanczos
// recursion (recursion.h) from the block's start vector, the checks of its
// T_k at the steps of next_check and at the cap (level_rules.h), the Ritz
// vectors of its levels (ritz.h). The run it belongs to (schedule.h) gives it
// a thread team, its share of the kept vectors, the limit and the stop.
//
// The limit. Block 0 runs first_pass_following: the limit of each of its
// checks is its lowest Ritz value at that check + settings.limit, published on
// the board, final at the check that ends its pass. Every other block runs
// first_pass_deferred: its checks, at the same steps, wait for block 0's final
// limit and are then made in order, so that it stops at the check it would
// have stopped at with the final limit, and its levels, bounds, step counts
// and vectors are those of block 0 first, then the block, bit for bit.
// Meanwhile it steps on (those applications, wasted when it turns out to have
// been done, are counted in BlockRun::ahead) until a check with the
// provisional limit is complete: there it waits for the final limit; the
// checks that waited are then made side by side on a team of their own and
// decided in order.
//
// A check. The Ritz values of T_k up to settings.margin above the limit by
// Sturm bisection, their eigenvectors s_i by inverse iteration (several
// values side by side; the members of an unsplit cluster orthogonalised
// against the first kClusterVectors of it), the bounds |beta_k s_i(k)|, and
// find_levels with the settings' rules at the scale of T_k (rules_for).
//
// Vectors. levels() recomputes the eigenvectors of T_K of the levels'
// representatives exactly as at the last check and forms y = sum_k s(k) q_k
// from the kept Lanczos vectors, then, when not all were kept, from a second
// pass of the recursion resumed after the last kept one (the same bits either
// way). Every sum has an order that depends on the block's dimension alone, so
// the team that runs the block changes no bit.
//
// Storage. The constructor allocates the recursion's vectors and T_k and the
// work of the checks made one at a time; a check allocates its bisection and
// copy rule, levels() the coefficients and the vectors; the kept vectors are
// the caller's (KeptVectors of capacity kept at least). A second pass buffers
// its panel in the first kRitzPanel kept vectors, whose terms are added by
// then, or, when fewer were kept, in vectors of the run's store: no fresh
// memory per block.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "lanczos/block_operator.h"
#include "lanczos/kept_store.h"
#include "lanczos/level_rules.h"
#include "lanczos/recursion.h"
#include "lanczos/ritz.h"
#include "lanczos/schedule.h"
#include "lanczos/solver.h"
#include "lanczos/untouched.h"
#include "parallel/thread_team.h"

namespace wexla::lanczos {

// Eigenvectors of T_k kept for orthogonalisation inside one unsplit cluster.
inline constexpr int kClusterVectors = 8;

// Checks waiting for a limit that are made side by side once it is known
// (more than this many wait: each thread of the checks' team takes some).
inline constexpr std::size_t kChecksSideBySide = 2;

// What a block shares with the run: its settings, the fixed rules of the
// checks (settings.bound_max, merge_tol, rule_scale), the run's services
// (schedule.h) and its start, which the progress times count from.
struct RunContext {
  const Settings& settings;
  LevelRules rules;
  SerialProgress& progress;
  RunControl& control;
  LimitBoard& board;
  std::chrono::steady_clock::time_point t0;
  KeptStore& store;  // of the kept vectors, and of a second pass's panel
};

// The work of one check: the Ritz values of T_k below a top, their
// eigenvectors by inverse iteration (those of the first members of an
// unsplit cluster kept for orthogonalisation) and their bounds. `capacity`:
// the largest k (max_steps; the start of inverse iteration depends on it,
// and with it the bits of every bound); `side_by_side`: inverse iteration of
// several values at once (ritz.h).
struct CheckWork {
  CheckWork(int capacity, bool side_by_side);
  TridiagonalVectors tv;
  // Sized for max_steps, touched up to the orders used (untouched.h).
  Untouched<double> s;        // eigenvector of T_k of the value in hand
  Untouched<double> cluster;  // those of the first members of an unsplit cluster (or values side by side)
  std::vector<double> values;
  std::vector<RitzValue> ritz;
};

// One block: the first pass with its checks, then the Ritz vectors. Runs on
// the calling thread with `team` for its applies and sums, and one thread of
// its own for the checks when `checker`.
class BlockSolver {
public:
  // `kept` Lanczos vectors go to `storage` (capacity kept at least; may be
  // null when kept is 0).
  BlockSolver(const Block& block, int index, int kept, KeptVectors* storage, parallel::ThreadTeam& team, bool checker,
              RunContext& run);

  // The first pass of block 0: the limit of each check is the lowest Ritz
  // value at that check + settings.limit, published on the board.
  void first_pass_following();

  // The first pass of another block: every check with block 0's final limit.
  // While that limit is not known the checks are made at the same steps, in
  // the same order, once it is, so the result is the same bits. Until then
  // the recursion steps on and the checks wait; a step count at which the
  // check with the provisional limit is complete is a likely stop, so there
  // the recursion waits for the final limit rather than step on in vain.
  void first_pass_deferred();

  // The levels of the last check with their Ritz vectors when `vectors`.
  std::vector<Level> levels(bool vectors);

  const BlockRun& run() const { return run_; }
  double lowest() const { return lowest_; }
  double limit() const { return limit_; }

private:
  // The terms of q_{kept+1} .. q_K (0-based kept .. big_k - 1) from the
  // recursion run again.
  void second_pass(int big_k, int kept, const std::vector<double>& coef, std::span<const std::span<double>> y);

  // The recursion up to the first complete check or the cap. At each check
  // step k (next_check, and the last step), `limit_for(k, last)` gives the
  // limit of the check at k, or nothing while it is not known: the check
  // waits and the recursion steps on. Once a limit is known, the waiting
  // checks are made in order with it, up to the first complete one; after
  // each, `checked(ends)` is told whether it ends the pass.
  //
  // With a thread for them (`checker`) the checks run on it while the
  // recursion steps on, at most to the check step after the one in hand (T_k
  // of a check is not touched by later steps); the pass ends at the same
  // check, the steps beyond it counted as ahead. Otherwise each check is made
  // when the recursion reaches its step.
  template <class LimitFor, class Checked>
  void first_pass(LimitFor limit_for, Checked checked);

  // The checks whose steps the recursion has reached (`reached` steps made;
  // `ended`: it can make no more, and `reached` is the last check step), in
  // order; true when one ended the pass (steps_used_ is its step).
  template <class LimitFor, class Checked>
  bool checks_up_to(int reached, bool ended, LimitFor& limit_for, Checked& checked);

  // The outcomes of the pending checks with `limit` into outcomes_, on the
  // checks' team: each of its threads takes a run of them with a work of its
  // own. The checks are independent (T_k of each is fixed); the decisions
  // that follow are made in order.
  void outcomes_side_by_side(double limit);

  // The recursion on this thread, the checks on another (see first_pass).
  template <class Checks>
  void overlapped_pass(Checks& checks);

  // One step, the vector it makes kept when it fits; the new step count.
  int advance();
  // The check of T_k with levels up to `limit`; whether it is complete.
  bool check(int k, double limit);
  // The check of T_k with levels up to `limit`, its outcome `found`: made the
  // check in hand; whether it is complete.
  bool decide(int k, double limit, LevelCheck found);
  // The levels of T_k up to `limit` and rule (a), with `work`: the Ritz values
  // up to `margin` above the limit. Up to the limit within merge_tol: the
  // lowest level's copies lie a few units of rounding above the lowest Ritz
  // value, and a limit of 0 above the lowest reports the lowest level.
  LevelCheck outcome(int k, double limit, CheckWork& work) const;
  // Whether the check at k with the provisional `limit` would be complete,
  // leaving the state of the real checks alone.
  bool provisional_stop(int k, double limit);

  // The settings' rules at the scale of T_k (level_rules.h).
  LevelRules rules_at(int k) const;

  // The Ritz values of T_k below `top` with their bounds into work.ritz;
  // `sink(i, s)` (when given) receives value i's eigenvector of T_k.
  void ritz_pairs(int k, double top, CheckWork& work,
                  const std::function<void(std::size_t, std::span<const double>)>& sink) const;

  int index_;
  BlockOperator& op_;
  RunContext& run_ctx_;
  const Settings& settings_;
  parallel::ThreadTeam& team_;
  bool checker_;  // the checks on a thread of their own
  std::vector<double> q1_;
  Recursion rec_;
  CheckWork work_;                                      // of the checks made one at a time and of the Ritz vectors
  int kept_capacity_ = 0;                               // Lanczos vectors kept, at most
  KeptVectors* kept_;                                   // their storage
  std::vector<int> pending_;                            // check steps waiting for their limit
  std::vector<LevelCheck> outcomes_;                    // of the pending checks, made side by side
  std::unique_ptr<parallel::ThreadTeam> check_team_;    // for them, made when first needed
  std::vector<std::unique_ptr<CheckWork>> side_works_;  // one per thread of that team
  LevelCheck check_;
  BlockRun run_;
  double lowest_ = 0;
  double limit_ = 0;
  double top_ = 0;
  int steps_used_ = 0;                 // the steps that count: those of the check in hand
  int check_at_ = 0;                   // the step of the next check
  std::atomic<int> exhausted_at_{-1};  // the step whose beta was 0, if any
  int previous_ = -1;                  // levels at the previous check
  int provisional_previous_ = -1;      // the same for the provisional checks
};

}  // namespace wexla::lanczos
