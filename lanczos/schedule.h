#pragma once
// The scheduling of a solve's blocks on threads (solver.h): the slots that
// run the blocks and the threads of each, and what the blocks running at the
// same time share: the limit block 0 publishes for the others' checks, the
// first failure and the stop it causes, the progress calls. What a block
// computes is its driver's (block_solver.h); nothing here touches a number of
// the results, so that which slot, team or thread runs a block changes no bit.
//
// Slots. solve_spectrum shares settings.threads out over the slots of
// plan_slots, each a thread team: the first slot runs on the calling thread,
// each other on a thread of its own. Slot s runs block order[s] first (block
// 0 on the first slot), then the next block of the order that no slot has
// taken, one after the other.
#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "lanczos/solver.h"

namespace wexla::lanczos {

// The slots of a solve and the order in which they take the blocks.
// Threads: settings.threads are shared out over min(blocks, threads) slots:
// one thread each, the rest by weight, block 0's slot (its first block)
// weighing two and every other one, for block 0 fixes the limit that the last
// checks of all the others wait for; whole threads, the remainder to the first
// slots. No slot gets more than it can use, a team of the largest its block
// can use plus a thread for the checks (with threads to spare every block has
// a slot of its own); what a slot cannot use goes to the others by their
// weights. A slot with a share of two or more gives one thread to its
// blocks' checks, which then run while the recursion steps on
// (block_solver.h), and the rest to its team; a share of one runs the checks
// between the steps. A block's apply is worth about one thread per
// kFlopsPerThread flops (BlockOperator::flops), at least one. Order: block
// 0, then the others by decreasing flops x dim (the longest first, so that
// the last to end is short), the lower index first on a tie. Empty blocks
// take no slot.
inline constexpr double kFlopsPerThread = 1.0e6;
struct SlotPlan {
  std::vector<int> teams;     // threads of each slot's team
  std::vector<bool> checker;  // whether the slot's checks have a thread of their own
  std::vector<int> order;     // block indices
};
SlotPlan plan_slots(std::span<const Block> blocks, const Settings& settings);

// Thrown inside a block that ends because the run has failed elsewhere: not
// a failure of its own.
struct Cancelled {};

// The first failure of a run and the stop it causes: every block calls
// check() at each step and wait, which throws Cancelled once some thread has
// failed, and Stopped when the caller's flag (Settings::stop) is set, which
// makes the block that sees it fail; the failure is rethrown to the caller
// when every thread has ended.
class RunControl {
public:
  // `stop`: the caller's flag, or null.
  explicit RunControl(const std::atomic<bool>* stop = nullptr) : stop_(stop) {}
  // Keeps `e` if it is the first failure, and stops the run.
  void fail(std::exception_ptr e);
  // Throws Cancelled when the run has been stopped, Stopped when the caller
  // asks it to stop.
  void check() const {
    if (stopped_.load(std::memory_order_relaxed)) throw Cancelled{};
    if (stop_ != nullptr && stop_->load(std::memory_order_relaxed)) throw Stopped{};
  }
  // The first failure, or null.
  std::exception_ptr failure();

private:
  const std::atomic<bool>* stop_;
  std::mutex mutex_;
  std::exception_ptr first_;
  std::atomic<bool> stopped_{false};
};

// The limit that the checks of the other blocks need, published by block 0
// after each of its checks: provisional (the lowest Ritz value of its latest
// check + settings.limit) until its first pass ends, then final. A failed run
// wakes the waiters, who end with Cancelled.
class LimitBoard {
public:
  void publish(double limit, bool final);
  void abort();
  // The limit and whether it is final (nullopt before the first check of
  // block 0); Cancelled after abort().
  std::optional<std::pair<double, bool>> peek();
  // Waits for the final limit; Cancelled after abort().
  double wait_final();

private:
  std::mutex mutex_;
  std::condition_variable changed_;
  double limit_ = 0;
  bool provisional_ = false;
  bool final_ = false;
  bool aborted_ = false;
};

// The progress calls of blocks that run at the same time, one at a time
// (none when `progress` is empty). `progress` must outlive it.
class SerialProgress {
public:
  explicit SerialProgress(const std::function<void(const Progress&)>& progress) : progress_(progress) {}
  void operator()(const Progress& p);

private:
  const std::function<void(const Progress&)>& progress_;
  std::mutex mutex_;
};

}  // namespace wexla::lanczos
