#include "lanczos/solver.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include "lanczos/level_rules.h"
#include "lanczos/page_ahead.h"
#include "lanczos/recursion.h"
#include "lanczos/ritz.h"
#include "lanczos/start_vector.h"
#include "lanczos/storage.h"
#include "parallel/thread_team.h"

namespace wexla::lanczos {
namespace {

// Eigenvectors of T_k kept for orthogonalisation inside one unsplit cluster.
constexpr int kClusterVectors = 8;
// Kept vectors whose pages the helper brings in ahead of the recursion.
constexpr std::size_t kVectorsAhead = 32;

using Clock = std::chrono::steady_clock;
using OnProgress = std::function<void(const Progress&)>;

double since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

std::size_t at(int i) { return static_cast<std::size_t>(i); }

// A block that ends because the run has failed elsewhere: not a failure of
// its own.
struct Cancelled {};

// The first failure of a run and the stop it causes.
class RunControl {
public:
  void fail(std::exception_ptr e) {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      if (!first_) first_ = std::move(e);
    }
    stopped_.store(true, std::memory_order_relaxed);
  }
  void check() const {
    if (stopped_.load(std::memory_order_relaxed)) throw Cancelled{};
  }
  std::exception_ptr failure() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return first_;
  }

private:
  std::mutex mutex_;
  std::exception_ptr first_;
  std::atomic<bool> stopped_{false};
};

// The limit that the checks of the other blocks need, published by block 0:
// provisional (the lowest Ritz value of block 0's latest check + the limit)
// until block 0's first pass ends, then final. A failed run wakes the
// waiters.
class LimitBoard {
public:
  void publish(double limit, bool final) {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      limit_ = limit;
      final_ = final;
      provisional_ = true;
    }
    if (final) changed_.notify_all();
  }
  void abort() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      aborted_ = true;
    }
    changed_.notify_all();
  }
  // The limit and whether it is final (nullopt before the first check of block 0).
  std::optional<std::pair<double, bool>> peek() {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (aborted_) throw Cancelled{};
    if (!provisional_) return std::nullopt;
    return std::make_pair(limit_, final_);
  }
  double wait_final() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return final_ || aborted_; });
    if (!final_) throw Cancelled{};
    return limit_;
  }

private:
  std::mutex mutex_;
  std::condition_variable changed_;
  double limit_ = 0;
  bool provisional_ = false;
  bool final_ = false;
  bool aborted_ = false;
};

// Progress calls of blocks that run at the same time, one at a time.
class SerialProgress {
public:
  explicit SerialProgress(const OnProgress& progress) : progress_(progress) {}
  void operator()(const Progress& p) {
    if (!progress_) return;
    const std::lock_guard<std::mutex> lock(mutex_);
    progress_(p);
  }

private:
  const OnProgress& progress_;
  std::mutex mutex_;
};

// What a block solver shares with the run.
struct RunContext {
  const Settings& settings;
  LevelRules rules;
  SerialProgress& progress;
  RunControl& control;
  LimitBoard& board;
  Clock::time_point t0;
};

// The work of one check: the Ritz values of T_k below a top, their
// eigenvectors by inverse iteration (those of the first members of an
// unsplit cluster kept for orthogonalisation) and their bounds.
struct CheckWork {
  // `side_by_side`: inverse iteration of several values at once (ritz.h).
  CheckWork(int capacity, bool side_by_side)
      : tv(capacity, side_by_side), s(at(capacity)), cluster(at(kClusterVectors) * at(capacity)) {
    values.reserve(at(capacity));
    ritz.reserve(at(capacity));
  }
  TridiagonalVectors tv;
  std::vector<double> s;        // eigenvector of T_k of the value in hand
  std::vector<double> cluster;  // those of the first members of an unsplit cluster (or values side by side)
  std::vector<double> values;
  std::vector<RitzValue> ritz;
};

// Checks waiting for a limit that are made side by side once it is known
// (more than this many wait: each thread of the checks' team takes some).
constexpr std::size_t kChecksSideBySide = 2;

// One block: the first pass with its checks, then the Ritz vectors. All
// storage is allocated by the constructor but for the check's own work
// (level_rules), the coefficients and the levels' vectors.
class BlockSolver {
public:
  // `kept` Lanczos vectors go to `storage` (at least kept dim values).
  BlockSolver(const Block& block, int index, int kept, PageAhead* storage, parallel::ThreadTeam& team, bool checker,
              RunContext& run)
      : index_(index), op_(*block.op), run_ctx_(run), settings_(run.settings), team_(team), checker_(checker),
        q1_(at(op_.dim())), rec_(op_, settings_.max_steps), work_(settings_.max_steps, true), kept_capacity_(kept),
        kept_(storage) {
    assert(kept == 0 || (storage != nullptr && storage->size() >= at(kept) * at(op_.dim())));
    start_vector(block.seed, q1_);
    pending_.reserve(at(settings_.max_steps / settings_.check_every + 2));
    run_.block = index;
    run_.team = team.size();
    run_.kept = kept_capacity_;
  }

  // The first pass of block 0: the limit of each check is the lowest Ritz
  // value at that check + settings.limit, published on the board.
  void first_pass_following() {
    first_pass(
        [&](int k, bool) -> std::optional<double> {
          lowest_ = lowest_ritz_value(rec_.alpha(k), rec_.beta(k), k);
          return lowest_ + settings_.limit;
        },
        [&](bool ends) { run_ctx_.board.publish(limit_, ends); });
  }

  // The first pass of another block: every check with block 0's final limit.
  // While that limit is not known the checks are made at the same steps, in
  // the same order, once it is, so the result is the same bits. Until then
  // the recursion steps on and the checks wait; a step count at which the
  // check with the provisional limit is complete is a likely stop, so there
  // the recursion waits for the final limit rather than step on in vain.
  void first_pass_deferred() {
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

  // The levels of the last check with their Ritz vectors when `vectors`.
  std::vector<Level> levels(bool vectors) {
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
    std::vector<int> level_of(values, -1);
    for (int l = 0; l < count; ++l) level_of[at(found[at(l)].representative)] = l;
    ritz_pairs(big_k, top_, work_, [&](std::size_t i, std::span<const double> s) {
      const int l = i < level_of.size() ? level_of[i] : -1;
      if (l < 0) return;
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
      for (int k = 0; k < kept; ++k) q[at(k)] = kept_->data() + at(k) * n;
      add_ritz_terms(team_, y, q, std::span<const double>(coef.data(), at(kept) * at(count)));
    }
    if (kept < big_k) second_pass(big_k, kept, coef, y);
    for (int l = 0; l < count; ++l) normalise_with_sign(out[at(l)].vector);
    run_.vector_seconds = since(start);
    run_.seconds += run_.vector_seconds;
    run_ctx_.progress({index_, big_k, count, since(run_ctx_.t0)});
    return out;
  }

  const BlockRun& run() const { return run_; }
  double lowest() const { return lowest_; }
  double limit() const { return limit_; }

private:
  // The terms of q_{kept+1} .. q_K (0-based kept .. big_k - 1) from the
  // recursion run again.
  void second_pass(int big_k, int kept, const std::vector<double>& coef, std::span<const std::span<double>> y) {
    run_.second_pass = true;
    const std::size_t n = at(rec_.dim());
    const std::size_t count = y.size();
    auto coefficients = [&](int k) { return std::span<const double>(coef.data() + at(k) * count, count); };
    std::vector<double> beta(rec_.beta().begin(), rec_.beta().begin() + big_k);
    const std::vector<double> alpha(rec_.alpha().begin(), rec_.alpha().begin() + big_k);
    RitzPanel panel(y, rec_.dim());
    int k = kept;  // the next term: q_{k+1}
    if (kept >= 2) {
      rec_.resume(kept, std::span<const double>(kept_->data() + at(kept - 1) * n, n),
                  std::span<const double>(kept_->data() + at(kept - 2) * n, n), alpha, beta);
    } else {
      rec_.start(q1_);
      if (kept == 0) panel.add(team_, rec_.current(), coefficients(0));
      k = 1;
    }
    const int matvecs_before = rec_.matvecs();
    for (; k < big_k; ++k) {
      run_ctx_.control.check();
      rec_.step(team_, panel.next());
      panel.push(team_, coefficients(k));
    }
    panel.flush(team_);
    run_.matvecs = big_k + (rec_.matvecs() - matvecs_before);
    // The second pass repeats the first bit for bit (a fault of the operator
    // otherwise).
    assert(std::equal(beta.begin() + std::max(kept - 1, 0), beta.begin() + (big_k - 1),
                      rec_.beta().begin() + std::max(kept - 1, 0)));
  }

  // The recursion up to the first complete check or the cap. At each check
  // step k (next_check, and the last step), `limit_for(k, last)` gives the
  // limit of the check at k, or nothing while it is not known: the check
  // waits and the recursion steps on. Once a limit is known, the waiting
  // checks are made in order with it, up to the first complete one; after
  // each, `checked(ends)` is told whether it ends the pass.
  //
  // With a thread for them (plan_slots) the checks run on it while the
  // recursion steps on, at most to the check
  // step after the one in hand (T_k of a check is not touched by later
  // steps); the pass ends at the same check, the steps beyond it counted as
  // ahead. Otherwise each check is made when the recursion reaches its step.
  template <class LimitFor, class Checked>
  void first_pass(LimitFor limit_for, Checked checked) {
    const Clock::time_point start = Clock::now();
    rec_.start(q1_);
    if (kept_capacity_ > 0) {
      kept_->reach(at(op_.dim()));
      std::copy(q1_.begin(), q1_.end(), kept_->data());
    }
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
    run_.ahead = rec_.matvecs() - steps_used_;
    run_.levels = static_cast<int>(check_.levels.size());
    run_.unexplained = check_.unexplained;
    run_.seconds += since(start);
  }

  // The checks whose steps the recursion has reached (`reached` steps made;
  // `ended`: it can make no more, and `reached` is the last check step), in
  // order; true when one ended the pass (steps_used_ is its step).
  template <class LimitFor, class Checked>
  bool checks_up_to(int reached, bool ended, LimitFor& limit_for, Checked& checked) {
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
      for (std::size_t i = 0; i < pending_.size(); ++i) {
        const int at_k = pending_[i];
        const bool complete =
            i < outcomes_.size() ? decide(at_k, *limit, std::move(outcomes_[i])) : check(at_k, *limit);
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

  // The outcomes of the pending checks with `limit` into outcomes_, on the
  // checks' team: each of its threads takes a run of them with a work of its
  // own. The checks are independent (T_k of each is fixed); the decisions
  // that follow are made in order.
  void outcomes_side_by_side(double limit) {
    const Clock::time_point c0 = Clock::now();
    // The works' capacity is max_steps, as work_'s: the start of inverse
    // iteration depends on it, and with it the bits of every bound.
    if (!check_team_) {
      check_team_ = std::make_unique<parallel::ThreadTeam>(std::max(team_.size(), 2));
      for (int t = 0; t < check_team_->size(); ++t)
        side_works_.push_back(std::make_unique<CheckWork>(settings_.max_steps, false));
    }
    outcomes_.assign(pending_.size(), LevelCheck{});
    const std::size_t parts = std::min(side_works_.size(), pending_.size());
    auto part = [&](int t) {
      for (std::size_t i = at(t); i < pending_.size(); i += parts)
        outcomes_[i] = outcome(pending_[i], limit, *side_works_[at(t)]);
    };
    check_team_->run(part, static_cast<int>(parts));
    run_.check_seconds += since(c0);
  }

  // The recursion on this thread, the checks on another (see first_pass).
  template <class Checks>
  void overlapped_pass(Checks& checks) {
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
          changed.wait(lock, [&] { return done; });
          break;
        }
      }
    } catch (...) {
      // The run fails: a checker waiting for block 0's limit is woken too.
      try {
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
      checker.join();
      throw;
    }
    checker.join();
    if (failure) std::rethrow_exception(failure);
  }

  // One step, the vector it makes kept when it fits; the new step count.
  int advance() {
    run_ctx_.control.check();
    const int next = rec_.steps() + 1;  // 0-based slot of q_{k+1}
    if (next < kept_capacity_) {
      const std::size_t n = at(rec_.dim());
      kept_->reach((at(next) + 1) * n);
      rec_.step(team_, std::span<double>(kept_->data() + at(next) * n, n));
    } else {
      rec_.step(team_);
    }
    if (rec_.exhausted()) exhausted_at_ = rec_.steps();
    return rec_.steps();
  }
  // The check of T_k with levels up to `limit`; whether it is complete.
  bool check(int k, double limit) {
    const Clock::time_point c0 = Clock::now();
    LevelCheck found = outcome(k, limit, work_);
    run_.check_seconds += since(c0);
    return decide(k, limit, std::move(found));
  }
  // The check of T_k with levels up to `limit`, its outcome `found`: made the
  // check in hand; whether it is complete.
  bool decide(int k, double limit, LevelCheck found) {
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
  // The levels of T_k up to `limit` and rule (a), with `work`: the Ritz values
  // up to `margin` above the limit. Up to the limit within merge_tol: the
  // lowest level's copies lie a few units of rounding above the lowest Ritz
  // value, and a limit of 0 above the lowest reports the lowest level.
  LevelCheck outcome(int k, double limit, CheckWork& work) const {
    ritz_pairs(k, limit + settings_.margin, work, nullptr);
    const LevelRules rules = rules_at(k);
    return find_levels(work.ritz, limit + rules.merge_tol, rules);
  }
  // Whether the check at k with the provisional `limit` would be complete,
  // leaving the state of the real checks alone.
  bool provisional_stop(int k, double limit) {
    const Clock::time_point c0 = Clock::now();
    const LevelCheck trial = outcome(k, limit, work_);
    const bool complete = trial.unexplained == 0 && static_cast<int>(trial.levels.size()) == provisional_previous_;
    provisional_previous_ = static_cast<int>(trial.levels.size());
    run_.check_seconds += since(c0);
    return complete;
  }

  // The settings' rules at the scale of T_k (level_rules.h).
  LevelRules rules_at(int k) const {
    return rules_for(run_ctx_.rules, tridiagonal_norm(rec_.alpha(k), rec_.beta(k), k));
  }

  // The Ritz values of T_k below `top` with their bounds into work.ritz;
  // `sink(i, s)` (when given) receives value i's eigenvector of T_k.
  void ritz_pairs(int k, double top, CheckWork& work,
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
        std::copy(s.begin(), s.end(), slot(0).begin());
        members = 1;
        i = end;
        continue;
      }
      const double theta = v[i];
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
  PageAhead* kept_;                                     // their storage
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

// Returns a kept-vector storage to the system on a thread of its own:
// unmapping a GB of touched pages takes some tens of milliseconds, which the
// run need not wait for. Where no thread can be started it is returned here.
void release_aside(std::unique_ptr<PageAhead> storage) {
  if (!storage) return;
  try {
    std::thread([held = std::move(storage)]() mutable { held.reset(); }).detach();
  } catch (const std::system_error&) {
    // The thread's callable, and the storage with it, is destroyed here.
  }
}

}  // namespace

int next_check(int k, const Settings& settings) {
  const double grown = std::floor(settings.check_growth * k);
  return k + std::max(settings.check_every, static_cast<int>(std::min(grown, 1e9)));
}

SlotPlan plan_slots(std::span<const Block> blocks, const Settings& settings) {
  SlotPlan plan;
  const int threads = std::max(settings.threads, 1);
  auto useful = [&](int b) {  // the largest team block b can use
    const double team = std::floor(blocks[at(b)].op->flops() / kFlopsPerThread);
    return static_cast<int>(std::clamp(team, 1.0, static_cast<double>(threads)));
  };
  for (std::size_t i = 0; i < blocks.size(); ++i)
    if (i == 0 || blocks[i].op->dim() > 0) plan.order.push_back(static_cast<int>(i));
  auto cost = [&](int b) { return blocks[at(b)].op->flops() * blocks[at(b)].op->dim(); };
  std::stable_sort(plan.order.begin() + 1, plan.order.end(), [&](int x, int y) { return cost(x) > cost(y); });
  const int slots = std::min(static_cast<int>(plan.order.size()), threads);
  // The most a slot can use: a team for its block and a checker (a slot runs
  // one block when there are threads to spare: slots < threads only when
  // every block has a slot of its own).
  std::vector<int> cap(at(slots)), share(at(slots), 1), weight(at(slots), 1);
  for (int s = 0; s < slots; ++s) cap[at(s)] = useful(plan.order[at(s)]) + 1;
  weight[0] = slots > 1 ? 2 : 1;
  // One thread each, the rest by weight (whole threads, the remainder to the
  // first slots), no slot beyond its cap: what a capped slot cannot use goes
  // to the others.
  int rest = threads - slots;
  std::vector<bool> open(at(slots));
  for (int s = 0; s < slots; ++s) open[at(s)] = share[at(s)] < cap[at(s)];
  while (rest > 0) {
    int total = 0;
    for (int s = 0; s < slots; ++s)
      if (open[at(s)]) total += weight[at(s)];
    if (total == 0) break;  // every slot at its cap: the rest would idle
    std::vector<int> give(at(slots), 0);
    int given = 0;
    for (int s = 0; s < slots; ++s) {
      if (!open[at(s)]) continue;
      give[at(s)] = rest * weight[at(s)] / total;
      given += give[at(s)];
    }
    for (int s = 0; s < slots && given < rest; ++s) {
      if (!open[at(s)]) continue;
      ++give[at(s)];
      ++given;
    }
    // A slot that would pass its cap is filled to it, and the round is
    // made again with what is left.
    bool filled = false;
    for (int s = 0; s < slots; ++s) {
      const int room = cap[at(s)] - share[at(s)];
      if (!open[at(s)] || give[at(s)] < room) continue;
      share[at(s)] = cap[at(s)];
      rest -= room;
      open[at(s)] = false;
      filled = true;
    }
    if (filled) continue;
    for (int s = 0; s < slots; ++s) share[at(s)] += give[at(s)];
    rest = 0;
  }
  for (int s = 0; s < slots; ++s) {
    const int sh = share[at(s)];
    const bool checker = sh >= 2;
    plan.teams.push_back(checker ? sh - 1 : sh);
    plan.checker.push_back(checker);
  }
  return plan;
}

Spectrum solve_spectrum(std::span<const Block> blocks, const Settings& settings, const OnProgress& progress) {
  assert(!blocks.empty() && blocks[0].op->dim() >= 1 && settings.max_steps >= 1 && settings.check_every >= 1 &&
         settings.limit >= 0.0 && settings.bound_max > 0.0 && settings.merge_tol >= 0.0 && settings.margin >= 0.0 &&
         settings.rule_scale > 0.0 && settings.threads >= 1);
  SerialProgress serial_progress(progress);
  RunControl control;
  LimitBoard board;
  RunContext context{settings,        {settings.bound_max, settings.merge_tol, settings.rule_scale},
                     serial_progress, control,
                     board,           Clock::now()};
  const SlotPlan plan = plan_slots(blocks, settings);
  std::vector<BlockShape> shapes;
  for (const Block& b : blocks) shapes.push_back({b.op->dim(), 0, 0, b.limit_only});
  const std::vector<int> kept = kept_vectors(shapes, settings);

  Spectrum sp;
  sp.runs.resize(blocks.size());
  for (std::size_t b = 0; b < blocks.size(); ++b) {
    sp.runs[b].block = static_cast<int>(b);
    sp.runs[b].converged = true;  // an empty block
  }
  std::vector<std::vector<Level>> levels(blocks.size());
  // Slot s runs block order[s] first (its share was planned for it), then
  // the next not yet taken.
  std::atomic<int> next{static_cast<int>(plan.teams.size())};
  // A slot's storage for the kept vectors: one slot keeps it for its next
  // block (whose first pass then finds the pages touched); with several, each
  // block's storage is returned when it ends, so that together they never
  // hold more than their shares.
  struct Slot {
    std::unique_ptr<parallel::ThreadTeam> team;
    bool checker = false;
    std::unique_ptr<PageAhead> kept;
  };
  std::vector<Slot> slots(plan.teams.size());
  const bool one_slot = slots.size() == 1;
  auto run_block = [&](int b, Slot& slot) {
    const Block& block = blocks[at(b)];
    const std::size_t n = at(block.op->dim());
    const std::size_t need = at(kept[at(b)]) * n;
    if (need > 0 && (!slot.kept || slot.kept->size() < need)) {
      release_aside(std::move(slot.kept));
      slot.kept = std::make_unique<PageAhead>(need, kVectorsAhead * n, settings.page_ahead);
    }
    BlockSolver solver(block, b, kept[at(b)], slot.kept.get(), *slot.team, slot.checker, context);
    if (b == 0) {
      solver.first_pass_following();
      sp.lowest = solver.lowest();
      sp.limit = solver.limit();
    } else {
      solver.first_pass_deferred();
    }
    const bool reported = !block.limit_only;
    std::vector<Level> found = solver.levels(reported && settings.vectors);
    sp.runs[at(b)] = solver.run();
    if (b == 0 && !found.empty()) sp.lowest = found.front().energy;
    if (reported) {
      levels[at(b)] = std::move(found);
    } else {
      sp.runs[at(b)].levels = 0;
    }
    if (!one_slot) release_aside(std::move(slot.kept));
  };
  for (std::size_t s = 0; s < slots.size(); ++s) {
    slots[s].team = std::make_unique<parallel::ThreadTeam>(plan.teams[s]);
    slots[s].checker = plan.checker[s];
  }
  auto slot = [&](std::size_t s) {
    try {
      for (int i = static_cast<int>(s); i < static_cast<int>(plan.order.size()); i = next.fetch_add(1))
        run_block(plan.order[at(i)], slots[s]);
    } catch (const Cancelled&) {
      // Ended by the failure of another block, which is rethrown.
    } catch (...) {
      control.fail(std::current_exception());
      board.abort();
    }
  };
  std::vector<std::thread> threads;
  try {
    for (std::size_t s = 1; s < slots.size(); ++s) threads.push_back(parallel::start_thread([&slot, s] { slot(s); }));
  } catch (...) {
    control.fail(std::current_exception());
    board.abort();
  }
  if (!control.failure()) slot(0);
  for (std::thread& t : threads) t.join();
  for (Slot& slot_left : slots) release_aside(std::move(slot_left.kept));
  if (const std::exception_ptr failure = control.failure()) std::rethrow_exception(failure);

  for (std::vector<Level>& block_levels : levels)
    for (Level& l : block_levels) sp.levels.push_back(std::move(l));
  std::stable_sort(sp.levels.begin(), sp.levels.end(),
                   [](const Level& x, const Level& y) { return x.energy < y.energy; });
  return sp;
}

Spectrum solve_spectrum(BlockOperator& block0, BlockOperator& block1, const Settings& settings,
                        const OnProgress& progress) {
  const Block blocks[] = {{&block0, 1, false}, {&block1, 2, false}};
  return solve_spectrum(blocks, settings, progress);
}

}  // namespace wexla::lanczos
