#include "lanczos/solver.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "lanczos/level_rules.h"
#include "lanczos/page_ahead.h"
#include "lanczos/recursion.h"
#include "lanczos/ritz.h"
#include "lanczos/start_vector.h"
#include "potential/bdata.h"

namespace wexla::lanczos {
namespace {

constexpr double kCm1 = kAutocm;  // cm-1 per hartree
// Eigenvectors of T_k kept for orthogonalisation inside one unsplit cluster.
constexpr int kClusterVectors = 8;

using Clock = std::chrono::steady_clock;
using OnProgress = std::function<void(const Progress&)>;

double since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

std::size_t at(int i) { return static_cast<std::size_t>(i); }

// The limit that the checks of block 1 need, published by block 0 when the
// blocks run at the same time: provisional (the lowest Ritz value of block 0's
// latest check, + limit_cm1) until block 0's first pass ends, then final.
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
  // The limit and whether it is final (nullopt before the first check of block 0).
  std::optional<std::pair<double, bool>> peek() {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (!provisional_) return std::nullopt;
    return std::make_pair(limit_, final_);
  }
  double wait_final() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return final_; });
    return limit_;
  }

private:
  std::mutex mutex_;
  std::condition_variable changed_;
  double limit_ = 0;
  bool provisional_ = false;
  bool final_ = false;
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

// Storage for the kept Lanczos vectors, not initialised: only the pages of the
// vectors kept are touched, with a helper bringing them in ahead of the
// recursion (page_ahead.h) when the run may use more than one thread.
constexpr std::size_t kVectorsAhead = 32;

// The kept vectors' storage of a run, shared by the blocks one after the other
// (the second block finds its pages already touched).
struct KeptStorage {
  double* data = nullptr;
  std::size_t values = 0;
  PageAhead* pages = nullptr;  // to announce the writes, or none
};

// One block: the first pass with its checks, then the Ritz vectors. All
// storage is allocated by the constructor but for the check's own work
// (level_rules) and the coefficients and vectors of the levels found.
class BlockSolver {
public:
  BlockSolver(BlockOperator& op, int block, std::uint64_t seed, const Settings& settings, SerialProgress& progress,
              Clock::time_point t0, const KeptStorage& kept, parallel::ThreadTeam* team)
      : block_(block), settings_(settings), progress_(progress), team_(team), t0_(t0), q1_(at(op.dim())),
        stored_(kept.data), pages_(kept.pages), rec_(op, settings.max_steps), tv_(settings.max_steps),
        s_(at(settings.max_steps)), cluster_(at(kClusterVectors) * at(settings.max_steps)) {
    start_vector(seed, q1_);
    if (op.dim() > 0) stored_capacity_ = static_cast<int>(std::min(at(settings.max_steps), kept.values / at(op.dim())));
    rules_.bound_max = settings.bound_max_cm1 / kCm1;
    rules_.merge_tol = settings.merge_tol_cm1 / kCm1;
    values_.reserve(at(settings.max_steps));
    ritz_.reserve(at(settings.max_steps));
    pending_.reserve(at(settings.max_steps / settings.check_every + 2));
    run_.block = block;
  }

  // The first pass of block 0: the limit of each check is the lowest Ritz
  // value at that check + limit_cm1, published on `board` when given (block 1
  // runs at the same time and waits for it).
  void first_pass_following(LimitBoard* board) {
    first_pass(
        [&](int k, bool) -> std::optional<double> {
          lowest_ = lowest_ritz_value(rec_.alpha(), rec_.beta(), k);
          return lowest_ + settings_.limit_cm1 / kCm1;
        },
        [&](bool ends) {
          if (board != nullptr) board->publish(limit_, ends);
        });
  }

  // The first pass of block 1 after block 0: every check with `limit`.
  void first_pass_fixed(double limit) {
    first_pass([limit](int, bool) { return std::optional<double>(limit); }, [](bool) {});
  }

  // The first pass of block 1 while block 0 is still finding the limit: the
  // checks are the same steps and are made in the same order with the final
  // limit, so the result is that of first_pass_fixed, bit for bit. Until the
  // limit is final the recursion steps on and the checks wait; a step count at
  // which the check with the provisional limit is complete is a likely stop,
  // so there the recursion waits for the final limit rather than step on in
  // vain.
  void first_pass_deferred(LimitBoard& board) {
    std::optional<double> limit;
    first_pass(
        [&](int k, bool last) {
          if (!limit) {
            const auto seen = board.peek();
            if (seen && seen->second) {
              limit = seen->first;
            } else if (last || (seen && provisional_stop(k, seen->first))) {
              limit = board.wait_final();
            }
          }
          return limit;
        },
        [](bool) {});
  }

  // The levels of the last check with their Ritz vectors (from the kept
  // Lanczos vectors, or a second pass when they did not fit).
  std::vector<Level> levels(bool vectors) {
    const Clock::time_point start = Clock::now();
    const std::vector<FoundLevel>& found = check_.levels;
    const int count = static_cast<int>(found.size());
    std::vector<Level> out(at(count));
    for (int l = 0; l < count; ++l) {
      out[at(l)].block = block_;
      out[at(l)].energy = found[at(l)].energy;
      out[at(l)].bound = found[at(l)].bound;
      out[at(l)].copies = found[at(l)].copies;
    }
    if (!vectors || count == 0) return out;
    const int big_k = steps_used_;
    // coef[k * count + l] = s_l(k): the eigenvector of T_K of level l's
    // representative, recomputed exactly as at the last check.
    std::vector<double> coef(at(big_k) * at(count));
    std::vector<int> level_of(ritz_.size(), -1);
    for (int l = 0; l < count; ++l) level_of[at(found[at(l)].representative)] = l;
    ritz_pairs([&](std::size_t i, std::span<const double> s) {
      const int l = level_of[i];
      if (l < 0) return;
      for (int k = 0; k < big_k; ++k) coef[at(k) * at(count) + at(l)] = s[at(k)];
    });
    RitzAccumulator acc(count, rec_.dim(), team_);
    const std::size_t n = at(rec_.dim());
    if (big_k <= stored_capacity_) {
      for (int k = 0; k < big_k; ++k) {
        acc.add(std::span<const double>(stored_ + at(k) * n, n),
                std::span<const double>(coef.data() + at(k) * at(count), at(count)));
      }
    } else {
      run_.second_pass = true;
      std::vector<double> beta(rec_.beta().begin(), rec_.beta().end());
      rec_.start(q1_);
      for (int k = 0; k < big_k; ++k) {
        acc.add(rec_.current(), std::span<const double>(coef.data() + at(k) * at(count), at(count)));
        if (k + 1 < big_k) rec_.step();
      }
      run_.matvecs = big_k + (big_k - 1);
      // The second pass repeats the first bit for bit (a fault of the operator
      // otherwise).
      assert(std::equal(rec_.beta().begin(), rec_.beta().end(), beta.begin()));
    }
    for (int l = 0; l < count; ++l) {
      const std::span<double> y = acc.vector(l);
      normalise_with_sign(y);
      out[at(l)].vector.assign(y.begin(), y.end());
    }
    run_.vector_seconds = since(start);
    run_.seconds += run_.vector_seconds;
    progress_({block_, big_k, count, since(t0_)});
    return out;
  }

  const BlockRun& run() const { return run_; }
  double lowest() const { return lowest_; }
  double limit() const { return limit_; }

private:
  // The recursion up to the first complete check or the cap. At each check
  // step k (next_check, and the last step), `limit_for(k, last)` gives the
  // limit of the check at k, or nothing while it is not known: the check
  // waits and the recursion steps on. Once a limit is known, the waiting
  // checks are made in order with it, up to the first complete one; after
  // each, `checked(ends)` is told whether it ends the pass.
  template <class LimitFor, class Checked>
  void first_pass(LimitFor limit_for, Checked checked) {
    const Clock::time_point start = Clock::now();
    begin_pass();
    pending_.clear();
    int check_at = next_check(0, settings_);
    for (;;) {
      const int k = advance();
      const bool last = k == settings_.max_steps || rec_.exhausted();
      if (k != check_at && !last) continue;
      check_at = next_check(k, settings_);
      pending_.push_back(k);
      const std::optional<double> limit = limit_for(k, last);
      if (!limit) continue;
      bool ends = false;
      for (const int at_k : pending_) {
        const bool complete = check(at_k, *limit);
        ends = complete || (last && at_k == k);
        checked(ends);
        if (ends) {
          run_.converged = complete;
          break;
        }
      }
      pending_.clear();
      if (ends) break;
    }
    end_pass(start);
  }

  void begin_pass() {
    rec_.start(q1_);
    previous_ = -1;
    steps_used_ = 0;
  }
  // One step, the vector it starts from kept when it fits; the new step count.
  int advance() {
    const std::size_t n = at(rec_.dim());
    if (rec_.steps() < stored_capacity_) {
      if (pages_ != nullptr) pages_->reach((at(rec_.steps()) + 1) * n);
      std::copy(rec_.current().begin(), rec_.current().end(), stored_ + at(rec_.steps()) * n);
    }
    rec_.step();
    steps_used_ = rec_.steps();
    return steps_used_;
  }
  // The check of T_k with levels up to `limit`; whether it is complete.
  bool check(int k, double limit) {
    const Clock::time_point c0 = Clock::now();
    steps_used_ = k;
    limit_ = limit;
    top_ = limit + settings_.margin_cm1 / kCm1;
    ritz_pairs(nullptr);
    // Up to the limit within merge_tol: the lowest level's copies lie a few
    // units of rounding above the lowest Ritz value, and a limit of 0 above
    // the lowest reports the lowest level.
    check_ = find_levels(ritz_, limit_ + rules_.merge_tol, rules_);
    const bool exhausted = rec_.exhausted() && k == rec_.steps();
    const bool complete = exhausted ? check_.unexplained == 0 : check_complete(check_, previous_);
    previous_ = static_cast<int>(check_.levels.size());
    run_.check_seconds += since(c0);
    ++run_.checks;
    progress_({block_, k, previous_, since(t0_)});
    return complete;
  }
  // Whether the check at k with the provisional `limit` would be complete,
  // leaving the state of the real checks alone.
  bool provisional_stop(int k, double limit) {
    const Clock::time_point c0 = Clock::now();
    const int saved_steps = steps_used_;
    steps_used_ = k;
    top_ = limit + settings_.margin_cm1 / kCm1;
    ritz_pairs(nullptr);
    const LevelCheck trial = find_levels(ritz_, limit + rules_.merge_tol, rules_);
    const bool complete = trial.unexplained == 0 && static_cast<int>(trial.levels.size()) == provisional_previous_;
    provisional_previous_ = static_cast<int>(trial.levels.size());
    steps_used_ = saved_steps;
    run_.check_seconds += since(c0);
    return complete;
  }
  void end_pass(Clock::time_point start) {
    run_.steps = steps_used_;
    run_.matvecs = steps_used_;
    run_.ahead = rec_.matvecs() - steps_used_;
    run_.levels = static_cast<int>(check_.levels.size());
    run_.unexplained = check_.unexplained;
    run_.seconds += since(start);
  }

  // The Ritz values of T_k below top_ with their bounds into ritz_; `sink(i, s)`
  // (when given) receives value i's eigenvector of T_k.
  void ritz_pairs(const std::function<void(std::size_t, std::span<const double>)>& sink) {
    const int k = steps_used_;
    const std::span<const double> alpha = rec_.alpha();
    const std::span<const double> beta = rec_.beta();
    const double beta_k = std::fabs(beta[at(k - 1)]);
    ritz_values_below(alpha, beta, k, top_, values_);
    ritz_.clear();
    int members = 0;  // earlier members of the current unsplit cluster
    std::span<const double> against[kClusterVectors];
    const std::size_t stride = s_.size();
    for (std::size_t i = 0; i < values_.size(); ++i) {
      const double theta = values_[i];
      if (i == 0 || theta != values_[i - 1]) members = 0;
      const int kept = std::min(members, kClusterVectors);
      for (int j = 0; j < kept; ++j) against[j] = {cluster_.data() + at(j) * stride, at(k)};
      const std::span<double> s(s_.data(), at(k));
      tv_.eigenvector(alpha, beta, k, theta, s, std::span<const std::span<const double>>(against, at(kept)));
      if (members < kClusterVectors)
        std::copy(s.begin(), s.end(), cluster_.begin() + static_cast<std::ptrdiff_t>(at(members) * stride));
      ++members;
      ritz_.push_back({theta, beta_k * std::fabs(s[at(k - 1)])});
      if (sink) sink(i, s);
    }
  }

  int block_;
  const Settings& settings_;
  SerialProgress& progress_;
  parallel::ThreadTeam* team_;  // for the Ritz vectors, or none
  Clock::time_point t0_;
  std::vector<double> q1_;
  double* stored_;  // q_1, q_2, ... of the first pass (shared storage)
  PageAhead* pages_;
  int stored_capacity_ = 0;
  Recursion rec_;
  TridiagonalVectors tv_;
  std::vector<double> s_;        // eigenvector of T_k of the value in hand
  std::vector<double> cluster_;  // those of the first members of an unsplit cluster
  std::vector<double> values_;
  std::vector<RitzValue> ritz_;
  std::vector<int> pending_;  // check steps waiting for their limit
  LevelRules rules_;
  LevelCheck check_;
  BlockRun run_;
  double lowest_ = 0;
  double limit_ = 0;
  double top_ = 0;
  int steps_used_ = 0;             // the steps that count: those of the check in hand
  int previous_ = -1;              // levels at the previous check
  int provisional_previous_ = -1;  // the same for the provisional checks
};

}  // namespace

int next_check(int k, const Settings& settings) {
  const double grown = std::floor(settings.check_growth * k);
  return k + std::max(settings.check_every, static_cast<int>(std::min(grown, 1e9)));
}

Spectrum solve_spectrum(BlockOperator& block0, BlockOperator& block1, const Settings& settings,
                        const OnProgress& progress) {
  assert(block0.dim() >= 1 && settings.max_steps >= 1 && settings.check_every >= 1 && settings.bound_max_cm1 > 0.0);
  const Clock::time_point t0 = Clock::now();
  const bool together = settings.blocks_together && block1.dim() >= 1;
  // Kept vectors: one storage used by block 0 and then block 1, or one per block when
  // they run at the same time.
  std::array<std::unique_ptr<PageAhead>, 2> kept_vectors;
  std::array<KeptStorage, 2> kept;
  if (settings.vectors && settings.store_mb > 0) {
    const std::size_t cap = at(settings.store_mb) * 1048576 / sizeof(double);
    if (together) {
      kept[0].values = std::min(cap, at(settings.max_steps) * at(block0.dim()));
      kept[1].values = std::min(cap, at(settings.max_steps) * at(block1.dim()));
    } else {
      kept[0].values = std::min(cap, at(settings.max_steps) * at(std::max(block0.dim(), block1.dim())));
    }
    for (std::size_t b = 0; b < 2; ++b) {
      if (kept[b].values == 0) continue;
      const std::size_t ahead = kVectorsAhead * at(b == 0 ? block0.dim() : std::max(block0.dim(), block1.dim()));
      kept_vectors[b] = std::make_unique<PageAhead>(kept[b].values, ahead, settings.page_ahead);
      kept[b].data = kept_vectors[b]->data();
      kept[b].pages = kept_vectors[b].get();
    }
    if (!together) kept[1] = kept[0];
  }
  SerialProgress serial_progress(progress);
  Spectrum sp;
  sp.runs[1].block = 1;
  sp.runs[1].converged = true;
  std::vector<Level> levels1;
  auto run_block0 = [&](LimitBoard* board) {
    BlockSolver a(block0, 0, settings.seeds[0], settings, serial_progress, t0, kept[0], settings.teams[0]);
    a.first_pass_following(board);
    sp.lowest = a.lowest();
    sp.limit = a.limit();
    sp.levels = a.levels(settings.vectors);
    sp.runs[0] = a.run();
    if (!sp.levels.empty()) sp.lowest = sp.levels.front().energy;
  };
  if (together) {
    LimitBoard board;
    std::thread thread1([&] {
      BlockSolver b(block1, 1, settings.seeds[1], settings, serial_progress, t0, kept[1], settings.teams[1]);
      b.first_pass_deferred(board);
      levels1 = b.levels(settings.vectors);
      sp.runs[1] = b.run();
    });
    run_block0(&board);
    thread1.join();
  } else {
    run_block0(nullptr);
    if (block1.dim() >= 1) {
      BlockSolver b(block1, 1, settings.seeds[1], settings, serial_progress, t0, kept[1], settings.teams[1]);
      b.first_pass_fixed(sp.limit);
      levels1 = b.levels(settings.vectors);
      sp.runs[1] = b.run();
    }
  }
  for (Level& l : levels1) sp.levels.push_back(std::move(l));
  std::stable_sort(sp.levels.begin(), sp.levels.end(),
                   [](const Level& x, const Level& y) { return x.energy < y.energy; });
  return sp;
}

}  // namespace wexla::lanczos
