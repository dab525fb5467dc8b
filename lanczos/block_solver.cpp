/*
 * Finds the levels of one symmetry block up to an energy limit by a Lanczos recursion and, on
 * request, their vectors. A first pass steps the recursion and checks the Ritz values at growing
 * intervals, either in line or on a second thread, until one check ends the pass. The limit comes
 * from the block's own lowest Ritz value, which it publishes on the shared board, or is read from
 * that board. levels() must follow a first pass, because it reads the state the deciding check
 * left. It sums the kept Lanczos vectors first and regenerates the others in a second pass.
 */
#include "lanczos/block_solver.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "lanczos/start_vector.h"

namespace wexla::lanczos {
namespace {

using Clock = std::chrono::steady_clock;

double since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

std::size_t at(int i) { return static_cast<std::size_t>(i); }

}  // namespace

// The gap to the next check is the larger of check_every and the grown fraction of k. With
// check_every 10 and check_growth 0.25, step 20 is followed by 30 (growth gives only 5) and step
// 100 by 125. The cap at 1e9 keeps the conversion to int in range.
int next_check(int k, const Settings& settings) {
  const double grown = std::floor(settings.check_growth * k);
  return k + std::max(settings.check_every, static_cast<int>(std::min(grown, 1e9)));
}

CheckWork::CheckWork(int capacity, bool side_by_side)
    : tv(capacity, side_by_side), s(at(capacity)), cluster(at(kClusterVectors) * at(capacity)) {
  values.reserve(at(capacity));
  ritz.reserve(at(capacity));
}

BlockSolver::BlockSolver(const Block& block, int index, int kept, KeptVectors* storage, parallel::ThreadTeam& team,
                         bool checker, RunContext& run)
    : index_(index), op_(*block.op), run_ctx_(run), settings_(run.settings), team_(team), checker_(checker),
      q1_(at(op_.dim())), rec_(op_, settings_.max_steps), work_(settings_.max_steps, true), kept_capacity_(kept),
      kept_(storage) {
  assert(kept == 0 || (storage != nullptr && storage->capacity() >= kept && storage->dim() == at(op_.dim())));
  start_vector(block.seed, q1_);
  // Checks lie at least check_every steps apart, so this room covers all that can wait for a
  // limit, plus the one at the final step.
  pending_.reserve(at(settings_.max_steps / settings_.check_every + 2));
  run_.block = index;
  run_.team = team.size();
  run_.kept = kept_capacity_;
}

// The limit is recomputed at every check from the lowest Ritz value so far, so no check waits. It
// is published after each decision, with a flag telling whether it is final.
void BlockSolver::first_pass_following() {
  first_pass(
      [&](int k, bool) -> std::optional<double> {
        lowest_ = lowest_ritz_value(rec_.alpha(k), rec_.beta(k), k);
        return lowest_ + settings_.limit;
      },
      [&](bool ends) { run_ctx_.board.publish(limit_, ends); });
}

// Until a limit is returned, the checks stay queued in pending_. A provisional limit is never used
// to decide: it only tells whether waiting for the final one is worthwhile now. At the last step
// there is nothing left to compute, so the wait is unconditional. Once set, the limit stays fixed
// for the pass.
void BlockSolver::first_pass_deferred() {
  std::optional<double> limit;
  first_pass(
      [&](int k, bool last) {
        if (!limit) {
          const auto seen = run_ctx_.board.peek();
          if (seen && seen->second) {
            limit = seen->first;
          } else if (last || (seen && provisional_stop(k, seen->first))) {
            limit = run_ctx_.board.wait_final();
          }
        }
        return limit;
      },
      [](bool) {});
}

std::vector<Level> BlockSolver::levels(bool vectors) {
  const Clock::time_point start = Clock::now();
  const std::vector<FoundLevel>& found = check_.levels;
  const int count = static_cast<int>(found.size());
  std::vector<Level> out(at(count));
  for (int l = 0; l < count; ++l) {
    out[at(l)].block = index_;
    out[at(l)].energy = found[at(l)].energy;
    out[at(l)].bound = found[at(l)].bound;
    out[at(l)].copies = found[at(l)].copies;
  }
  if (!vectors || count == 0) return out;
  const int big_k = steps_used_;
  const std::size_t n = at(rec_.dim());
  // coef[k * count + l] = s_l(k): the eigenvector of T_K of level l's
  // representative, recomputed exactly as at the last check.
  std::vector<double> coef(at(big_k) * at(count));
  std::size_t values = 0;
  for (const FoundLevel& f : found) values = std::max(values, at(f.representative) + 1);
  // Maps the index of a Ritz value to the level it represents, or -1 for values that represent
  // none. Indices past the largest representative fall outside the table and are skipped as well.
  std::vector<int> level_of(values, -1);
  for (int l = 0; l < count; ++l) level_of[at(found[at(l)].representative)] = l;
  ritz_pairs(big_k, top_, work_, [&](std::size_t i, std::span<const double> s) {
    const int l = i < level_of.size() ? level_of[i] : -1;
    if (l < 0) return;
    // Row k holds the coefficients of all levels for one Lanczos vector, so a vector's terms can
    // be added to every level at once. With 3 levels, level 1 at k = 2 is element 7. The copy is
    // needed because s is overwritten by the next pair.
    for (int k = 0; k < big_k; ++k) coef[at(k) * at(count) + at(l)] = s[at(k)];
  });
  std::vector<std::span<double>> y(at(count));
  for (int l = 0; l < count; ++l) {
    out[at(l)].vector.assign(n, 0.0);
    y[at(l)] = out[at(l)].vector;
  }
  // The kept vectors' terms, then (when not all were kept) the rest from
  // a second pass resumed after the last kept vector.
  const int kept = std::min(big_k, kept_capacity_);
  if (kept > 0) {
    std::vector<const double*> q(at(kept));
    for (int k = 0; k < kept; ++k) q[at(k)] = kept_->vector(k);
    add_ritz_terms(team_, y, q, std::span<const double>(coef.data(), at(kept) * at(count)));
  }
  if (kept < big_k) second_pass(big_k, kept, coef, y);
  for (int l = 0; l < count; ++l) normalise_with_sign(out[at(l)].vector);
  run_.vector_seconds = since(start);
  run_.seconds += run_.vector_seconds;
  run_ctx_.progress({index_, big_k, count, since(run_ctx_.t0)});
  return out;
}

void BlockSolver::second_pass(int big_k, int kept, const std::vector<double>& coef,
                              std::span<const std::span<double>> y) {
  run_.second_pass = true;
  const std::size_t n = at(rec_.dim());
  const std::size_t count = y.size();
  auto coefficients = [&](int k) { return std::span<const double>(coef.data() + at(k) * count, count); };
  // Both arrays are copied before the recursion is restarted, since it writes its coefficients
  // again; the copy of beta also serves the comparison at the end.
  std::vector<double> beta(rec_.beta().begin(), rec_.beta().begin() + big_k);
  const std::vector<double> alpha(rec_.alpha().begin(), rec_.alpha().begin() + big_k);
  int k = kept;  // the next term: q_{k+1}
  // Resuming needs the last two vectors, so with fewer than two kept the recursion starts again
  // from q1. Its term is then added below only if nothing was kept; with one kept vector, levels()
  // has already added it.
  if (kept >= 2) {
    rec_.resume(kept, std::span<const double>(kept_->vector(kept - 1), n),
                std::span<const double>(kept_->vector(kept - 2), n), alpha, beta);
  } else {
    rec_.start(q1_);
    k = 1;
  }
  // The panel in kept vectors whose terms are in y (the recursion holds its
  // own copies of the two it resumes from), or in vectors of the store.
  std::optional<KeptVectors> own;
  std::vector<double*> rows(at(kRitzPanel));
  for (int r = 0; r < kRitzPanel; ++r) {
    if (kept >= kRitzPanel) {
      rows[at(r)] = kept_->reuse(r);
    } else {
      if (!own) own.emplace(run_ctx_.store, n, kRitzPanel, 0, false);
      rows[at(r)] = own->slot(r);
    }
  }
  RitzPanel panel(y, rows, rec_.dim());
  if (kept == 0) panel.add(team_, rec_.current(), coefficients(0));
  const int matvecs_before = rec_.matvecs();
  // Each step makes the next vector directly in the panel. With big_k 100 and 40 kept vectors, k
  // runs from 40 to 99 and 60 steps make q_41 to q_100.
  for (; k < big_k; ++k) {
    run_ctx_.control.check();
    rec_.step(team_, panel.next());
    panel.push(team_, coefficients(k));
  }
  // Adds the terms of a last, partly filled panel; without it they would be absent from y.
  panel.flush(team_);
  run_.matvecs = big_k + (rec_.matvecs() - matvecs_before);
  // The second pass repeats the first bit for bit (a fault of the operator
  // otherwise).
  assert(std::equal(beta.begin() + std::max(kept - 1, 0), beta.begin() + (big_k - 1),
                    rec_.beta().begin() + std::max(kept - 1, 0)));
}

template <class LimitFor, class Checked>
void BlockSolver::first_pass(LimitFor limit_for, Checked checked) {
  const Clock::time_point start = Clock::now();
  rec_.start(q1_);
  if (kept_capacity_ > 0) std::copy(q1_.begin(), q1_.end(), kept_->slot(0));
  // No check can find -1 levels, so the first check has no earlier count to agree with.
  previous_ = -1;
  steps_used_ = 0;
  exhausted_at_ = -1;
  pending_.clear();
  check_at_ = next_check(0, settings_);
  auto checks = [&](int reached, bool ended) { return checks_up_to(reached, ended, limit_for, checked); };
  if (checker_) {
    overlapped_pass(checks);
  } else {
    for (;;) {
      const int k = advance();
      const bool ended = k == settings_.max_steps || rec_.exhausted();
      if ((k >= check_at_ || ended) && checks(k, ended)) break;
    }
  }
  run_.steps = steps_used_;
  run_.matvecs = steps_used_;
  // Steps made past the deciding check: if the pass ends at step 120 while the recursion has
  // reached 135, this is 15.
  run_.ahead = rec_.matvecs() - steps_used_;
  run_.levels = static_cast<int>(check_.levels.size());
  run_.unexplained = check_.unexplained;
  run_.seconds += since(start);
}

// Handles every check due up to step reached and returns true once one ends the pass. With
// check_at_ 30, a spacing of 10 and reached 47, it takes 30 and 40 and leaves 50 for later; if the
// recursion has ended, it also takes 47 as the last. limit_for must give a value when last is
// true, or the loop would not end.
template <class LimitFor, class Checked>
bool BlockSolver::checks_up_to(int reached, bool ended, LimitFor& limit_for, Checked& checked) {
  for (;;) {
    int k = check_at_;
    if (k > reached) {
      if (!ended) return false;
      k = reached;
    }
    const bool last = ended && k == reached;
    check_at_ = next_check(k, settings_);
    pending_.push_back(k);
    const std::optional<double> limit = limit_for(k, last);
    if (!limit) continue;
    if (checker_ && pending_.size() > kChecksSideBySide) outcomes_side_by_side(*limit);
    // Queued checks are decided in step order, because each compares with the level count of the
    // one before. The earliest that completes ends the pass: of 30, 40 and 50, if 40 completes,
    // steps_used_ is 40 and 50 is dropped.
    for (std::size_t i = 0; i < pending_.size(); ++i) {
      const int at_k = pending_[i];
      const bool complete = i < outcomes_.size() ? decide(at_k, *limit, std::move(outcomes_[i])) : check(at_k, *limit);
      const bool ends = complete || (last && at_k == k);
      checked(ends);
      if (ends) {
        run_.converged = complete;
        steps_used_ = at_k;
        outcomes_.clear();
        return true;
      }
    }
    pending_.clear();
    outcomes_.clear();
  }
}

void BlockSolver::outcomes_side_by_side(double limit) {
  const Clock::time_point c0 = Clock::now();
  // The works' capacity is max_steps, as work_'s: the start of inverse
  // iteration depends on it, and with it the bits of every bound.
  if (!check_team_) {
    // A separate team is needed because team_ may be stepping the recursion at this moment. The
    // team and its works are built once and reused.
    check_team_ = std::make_unique<parallel::ThreadTeam>(std::max(team_.size(), 2));
    for (int t = 0; t < check_team_->size(); ++t)
      side_works_.push_back(std::make_unique<CheckWork>(settings_.max_steps, false));
  }
  outcomes_.assign(pending_.size(), LevelCheck{});
  const std::size_t parts = std::min(side_works_.size(), pending_.size());
  // Part t takes every parts-th check: with 5 checks and 2 parts, indices 0, 2, 4 and 1, 3. This
  // spreads the longer, later checks, and each part writes its own elements with its own work, so
  // no lock is needed.
  auto part = [&](int t) {
    for (std::size_t i = at(t); i < pending_.size(); i += parts)
      outcomes_[i] = outcome(pending_[i], limit, *side_works_[at(t)]);
  };
  check_team_->run(part, static_cast<int>(parts));
  run_.check_seconds += since(c0);
}

// The calling thread steps the recursion while a second thread runs the checks; the mutex guards
// stepped, ended, done, lead and failure. The recursion may run only to the check after the one
// due: with checks at 30 and 40, it pauses at 40 until the check at 30 returns.
template <class Checks>
void BlockSolver::overlapped_pass(Checks& checks) {
  std::mutex mutex;
  std::condition_variable changed;
  int stepped = 0;                              // steps made
  bool ended = false;                           // the recursion can make no more
  bool done = false;                            // a check ended the pass, or the checks failed
  int lead = next_check(check_at_, settings_);  // the recursion may step up to here
  std::exception_ptr failure;
  std::thread checker = parallel::start_thread([&] {
    try {
      for (;;) {
        int reached = 0;
        bool last = false;
        {
          std::unique_lock<std::mutex> lock(mutex);
          changed.wait(lock, [&] { return done || stepped >= check_at_ || ended; });
          if (done) return;
          reached = stepped;
          last = ended;
        }
        const bool finished = checks(reached, last);
        const std::lock_guard<std::mutex> lock(mutex);
        if (finished) done = true;
        lead = next_check(check_at_, settings_);
        changed.notify_all();
        if (finished) return;
      }
    } catch (...) {
      // An exception leaving a thread's function would terminate the program, so it is stored here
      // and rethrown by the calling thread after the join.
      const std::lock_guard<std::mutex> lock(mutex);
      failure = std::current_exception();
      done = true;
      changed.notify_all();
    }
  });
  try {
    for (;;) {
      {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return done || stepped < lead; });
        if (done) break;
      }
      const int k = advance();
      const bool end = k == settings_.max_steps || rec_.exhausted();
      std::unique_lock<std::mutex> lock(mutex);
      stepped = k;
      ended = end;
      changed.notify_all();
      if (end) {
        // No more steps are possible, but the checker still has to take the last check, which
        // always ends the pass.
        changed.wait(lock, [&] { return done; });
        break;
      }
    }
  } catch (...) {
    // The run fails: a checker waiting for block 0's limit is woken too.
    try {
      // Rethrown only to tell the types apart: Cancelled is not recorded as a failure of the run,
      // anything else is.
      throw;
    } catch (const Cancelled&) {
    } catch (...) {
      run_ctx_.control.fail(std::current_exception());
    }
    run_ctx_.board.abort();
    {
      const std::lock_guard<std::mutex> lock(mutex);
      done = true;
      changed.notify_all();
    }
    // The join must come before the exception leaves: the checker uses this function's locals, and
    // destroying a joinable std::thread terminates the program.
    checker.join();
    throw;
  }
  checker.join();
  if (failure) std::rethrow_exception(failure);
}

int BlockSolver::advance() {
  run_ctx_.control.check();
  const int next = rec_.steps() + 1;  // 0-based slot of q_{k+1}
  // Slot 0 already holds q1, so step 1 fills slot 1. With room for 3 vectors, steps 1 and 2 store
  // q2 and q3, and later vectors are not kept.
  if (next < kept_capacity_) {
    rec_.step(team_, std::span<double>(kept_->slot(next), at(rec_.dim())));
  } else {
    rec_.step(team_);
  }
  if (rec_.exhausted()) exhausted_at_ = rec_.steps();
  return rec_.steps();
}

bool BlockSolver::check(int k, double limit) {
  const Clock::time_point c0 = Clock::now();
  LevelCheck found = outcome(k, limit, work_);
  run_.check_seconds += since(c0);
  return decide(k, limit, std::move(found));
}

// Records the check as the state levels() reads. Once the recursion is exhausted there is no
// further step to confirm the count, so having no unexplained values is enough. previous_ is
// replaced only after the comparison has used it.
bool BlockSolver::decide(int k, double limit, LevelCheck found) {
  steps_used_ = k;
  limit_ = limit;
  top_ = limit + settings_.margin;
  check_ = std::move(found);
  const bool exhausted = k == exhausted_at_;
  const bool complete = exhausted ? check_.unexplained == 0 : check_complete(check_, previous_);
  previous_ = static_cast<int>(check_.levels.size());
  ++run_.checks;
  run_ctx_.progress({index_, k, previous_, since(run_ctx_.t0)});
  return complete;
}

// Changes nothing but work, so several checks may run at once if each has its own. Pairs are
// computed up to the limit plus the margin, while levels are sought only up to the limit plus the
// merge tolerance.
LevelCheck BlockSolver::outcome(int k, double limit, CheckWork& work) const {
  ritz_pairs(k, limit + settings_.margin, work, nullptr);
  const LevelRules rules = rules_at(k);
  return find_levels(work.ritz, limit + rules.merge_tol, rules);
}

// A trial that leaves check_, previous_ and steps_used_ alone and keeps its own count, so a
// provisional limit cannot influence the real decisions.
bool BlockSolver::provisional_stop(int k, double limit) {
  const Clock::time_point c0 = Clock::now();
  const LevelCheck trial = outcome(k, limit, work_);
  const bool complete = trial.unexplained == 0 && static_cast<int>(trial.levels.size()) == provisional_previous_;
  provisional_previous_ = static_cast<int>(trial.levels.size());
  run_.check_seconds += since(c0);
  return complete;
}

LevelRules BlockSolver::rules_at(int k) const {
  return rules_for(run_ctx_.rules, tridiagonal_norm(rec_.alpha(k), rec_.beta(k), k));
}

// Fills work.ritz with each value up to top and its error bound, |beta_k| times the last component
// of its eigenvector of T_k. Needs k of at least 1. The span given to sink is valid only during
// the call.
void BlockSolver::ritz_pairs(int k, double top, CheckWork& work,
                             const std::function<void(std::size_t, std::span<const double>)>& sink) const {
  const std::span<const double> alpha = rec_.alpha(k);
  const std::span<const double> beta = rec_.beta(k);
  const double beta_k = std::fabs(beta[at(k - 1)]);
  ritz_values_below(alpha, beta, k, top, work.values);
  work.ritz.clear();
  const std::size_t stride = work.s.size();
  auto slot = [&](int j) { return std::span<double>(work.cluster.data() + at(j) * stride, at(k)); };
  const std::vector<double>& v = work.values;
  auto member = [&](std::size_t i) { return i > 0 && v[i] == v[i - 1]; };  // of the cluster of the value before
  int members = 0;  // earlier members of the current unsplit cluster
  std::span<const double> against[kClusterVectors];
  for (std::size_t i = 0; i < v.size();) {
    // Equal neighbouring values form a cluster. For 1, 2, 2, 2, 5 the first run is 1 and the first
    // 2; the second 2 is then computed against slot 0, the third against slots 0 and 1, and 5
    // begins a new run.
    if (!member(i)) {
      // A run of values that begin clusters, side by side (interleaved in
      // the cluster storage, each taken out into s in turn); the last one's
      // vector then goes to slot 0 for the members that follow it.
      std::size_t end = i + 1;
      while (end < v.size() && end - i < at(kSideBySide) && !member(end)) ++end;
      const int count = static_cast<int>(end - i);
      const std::span<double> s(work.s.data(), at(k));
      if (count == 1 || !work.tv.side_by_side()) {
        for (std::size_t j = i; j < end; ++j) {
          work.tv.eigenvector(alpha, beta, k, v[j], s);
          work.ritz.push_back({v[j], beta_k * std::fabs(s[at(k - 1)])});
          if (sink) sink(j, s);
        }
      } else {
        work.tv.eigenvectors(alpha, beta, k, std::span<const double>(v.data() + i, at(count)), work.cluster);
        for (int j = 0; j < count; ++j) {
          for (int r = 0; r < k; ++r) s[at(r)] = work.cluster[at(r) * at(kSideBySide) + at(j)];
          work.ritz.push_back({v[i + at(j)], beta_k * std::fabs(s[at(k - 1)])});
          if (sink) sink(i + at(j), s);
        }
      }
      // Slot 0 shares its storage with the interleaved vectors, so this copy must wait until all
      // of them have been taken out.
      std::copy(s.begin(), s.end(), slot(0).begin());
      members = 1;
      i = end;
      continue;
    }
    const double theta = v[i];
    // Members past the first kClusterVectors are computed against those stored vectors only, and
    // are not stored themselves.
    const int kept = std::min(members, kClusterVectors);
    for (int j = 0; j < kept; ++j) against[j] = slot(j);
    const std::span<double> s(work.s.data(), at(k));
    work.tv.eigenvector(alpha, beta, k, theta, s, std::span<const std::span<const double>>(against, at(kept)));
    if (members < kClusterVectors) std::copy(s.begin(), s.end(), slot(members).begin());
    ++members;
    work.ritz.push_back({theta, beta_k * std::fabs(s[at(k - 1)])});
    if (sink) sink(i, s);
    ++i;
  }
}

}  // namespace wexla::lanczos
