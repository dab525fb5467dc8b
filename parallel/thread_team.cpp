#include "parallel/thread_team.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <utility>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define WEXLA_PAUSE() _mm_pause()
#else
#define WEXLA_PAUSE() ((void)0)
#endif

namespace wexla::parallel {
namespace {

// An idle worker polls for kSpinTime: long enough to bridge the serial work of
// a recursion step between two applications (some tens to some hundreds of
// microseconds: a wake-up from sleep costs about as much, and a late worker
// holds up the piece it takes), short against a check of the solver or the
// end of the run; then it sleeps until the next run. For the first
// kPauseTime it polls with a pause, then it yields its core between polls, so
// that on a machine with more runnable threads than cores a polling worker
// gives way to one with work. The calling thread, which waits for the last
// piece of its own run, polls kSpinPolls times, then yields.
constexpr auto kSpinTime = std::chrono::microseconds(1000);
constexpr auto kPauseTime = std::chrono::microseconds(50);
constexpr int kSpinPolls = 1 << 8;
constexpr int kPollsPerClockRead = 32;

constexpr std::uint64_t generation_of(std::uint64_t word) { return word >> 32; }
constexpr int count_of(std::uint64_t ticket) { return static_cast<int>((ticket >> 16) & 0xffff); }
// Of a range word.
constexpr int next_of(std::uint64_t range) { return static_cast<int>((range >> 16) & 0xffff); }
constexpr int end_of(std::uint64_t range) { return static_cast<int>(range & 0xffff); }
constexpr std::uint64_t kNextOne = std::uint64_t{1} << 16;

}  // namespace

ThreadTeam::ThreadTeam(int threads) : size_(std::max(threads, 1)), slots_(static_cast<std::size_t>(size_)) {
  try {
    workers_.reserve(static_cast<std::size_t>(size_ - 1));
    for (int t = 1; t < size_; ++t) workers_.push_back(start_thread([this, t] { work(t); }));
  } catch (...) {
    // No destructor runs for a team that was never made: its workers end here.
    stop_workers();
    throw;
  }
}

ThreadTeam::~ThreadTeam() { stop_workers(); }

void ThreadTeam::stop_workers() {
  stopping_.store(true, std::memory_order_relaxed);
  ticket_.store((generation_ + 1) << 32, std::memory_order_seq_cst);
  ticket_.notify_all();
  for (std::thread& w : workers_) w.join();
  workers_.clear();
}

void ThreadTeam::call(int piece) noexcept {
  if (failed_.load(std::memory_order_relaxed)) return;
  try {
    task_.load(std::memory_order_relaxed)(context_.load(std::memory_order_relaxed), piece);
  } catch (...) {
    const std::lock_guard<std::mutex> lock(failure_mutex_);
    if (!failure_) failure_ = std::current_exception();
    failed_.store(true, std::memory_order_relaxed);
  }
}

std::uint64_t ThreadTeam::range_of(std::uint64_t generation, int count, int t) const {
  const std::uint64_t begin = static_cast<std::uint64_t>(count) * static_cast<std::uint64_t>(t) / size_;
  const std::uint64_t end = static_cast<std::uint64_t>(count) * static_cast<std::uint64_t>(t + 1) / size_;
  return (generation << 32) | (begin << 16) | end;
}

int ThreadTeam::take_pieces(std::uint64_t generation, int count, int self) {
  int taken = 0;
  for (int i = 0; i < size_; ++i) {
    const int t = (self + i) % size_;
    const bool own = i == 0;
    std::atomic<std::uint64_t>& word = slots_[static_cast<std::size_t>(t)].range;
    std::uint64_t range = word.load(std::memory_order_acquire);
    // The first thread to visit a range in this run sets it up (its owner, or
    // another one while the owner sleeps); a range of a later run is left alone.
    if (generation_of(range) < generation) {
      const std::uint64_t fresh = range_of(generation, count, t);
      if (word.compare_exchange_strong(range, fresh, std::memory_order_acq_rel, std::memory_order_acquire))
        range = fresh;
    }
    while (generation_of(range) == generation && next_of(range) < end_of(range)) {
      // The owner takes the front piece, the others the back one.
      const std::uint64_t taken_range = own ? range + kNextOne : range - 1;
      if (word.compare_exchange_weak(range, taken_range, std::memory_order_acq_rel, std::memory_order_acquire)) {
        // The run cannot end, nor its task change, before this piece is counted.
        call(own ? next_of(range) : end_of(range) - 1);
        ++taken;
        range = word.load(std::memory_order_acquire);
      }
    }
  }
  return taken;
}

void ThreadTeam::run_raw(RawTask task, void* context, int count) {
  assert(count >= 0 && count < 0x10000);
  if (size_ == 1 || count <= 1) {
    for (int piece = 0; piece < count; ++piece) task(context, piece);
    return;
  }
  task_.store(task, std::memory_order_relaxed);
  context_.store(context, std::memory_order_relaxed);
  generation_ = generation_ + 1;
  // seq_cst store, then seq_cst load of sleepers_: a worker that registers
  // as a sleeper either sees this run's ticket or is counted here and woken.
  ticket_.store((generation_ << 32) | (static_cast<std::uint64_t>(count) << 16), std::memory_order_seq_cst);
  if (sleepers_.load(std::memory_order_seq_cst) > 0) ticket_.notify_all();
  const int mine = take_pieces(generation_, count, 0);
  // Done when the pieces each thread reports for this run add up to the count
  // (a thread reports once, after its last piece).
  for (int polls = 0;; ++polls) {
    int done = mine;
    for (int t = 1; t < size_; ++t) {
      const std::uint64_t report = slots_[static_cast<std::size_t>(t)].done.load(std::memory_order_acquire);
      if (generation_of(report) == generation_) done += static_cast<int>(report & 0xffffffff);
    }
    if (done == count) break;
    if (polls < kSpinPolls) WEXLA_PAUSE();
    else std::this_thread::yield();
  }
  if (failed_.load(std::memory_order_relaxed)) {
    // Every piece is done: no thread touches the failure any more.
    std::exception_ptr failure = std::exchange(failure_, nullptr);
    failed_.store(false, std::memory_order_relaxed);
    std::rethrow_exception(failure);
  }
}

void ThreadTeam::work(int self) {
  std::uint64_t seen = 0;  // the last generation this worker took part in
  for (;;) {
    std::uint64_t ticket = ticket_.load(std::memory_order_acquire);
    const auto idle = std::chrono::steady_clock::now();
    const auto yield_from = idle + kPauseTime, until = idle + kSpinTime;
    bool yielding = false;
    for (int polls = 1; generation_of(ticket) == seen; ++polls) {
      if (polls % kPollsPerClockRead == 0) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= until) break;
        yielding = now >= yield_from;
      }
      if (yielding) std::this_thread::yield();
      else WEXLA_PAUSE();
      ticket = ticket_.load(std::memory_order_acquire);
    }
    while (generation_of(ticket) == seen) {
      sleepers_.fetch_add(1, std::memory_order_seq_cst);
      ticket = ticket_.load(std::memory_order_seq_cst);
      if (generation_of(ticket) == seen) ticket_.wait(ticket, std::memory_order_acquire);
      sleepers_.fetch_sub(1, std::memory_order_relaxed);
      ticket = ticket_.load(std::memory_order_acquire);
    }
    if (stopping_.load(std::memory_order_relaxed)) return;
    seen = generation_of(ticket);
    const int taken = take_pieces(seen, count_of(ticket), self);
    slots_[static_cast<std::size_t>(self)].done.store((seen << 32) | static_cast<std::uint64_t>(taken),
                                                      std::memory_order_release);
  }
}

}  // namespace wexla::parallel
