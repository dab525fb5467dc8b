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

// An idle worker polls with a pause for kSpinTime: long enough to bridge the
// serial work of a recursion step between two applications (some tens to some
// hundreds of microseconds: a wake-up from sleep costs about as much, and a
// late worker holds up the piece it takes), short against a check of the
// solver or the end of the run; then it sleeps until the next run. The calling thread, which
// waits for the last piece of its own run, polls kSpinPolls times, then yields.
constexpr auto kSpinTime = std::chrono::microseconds(1000);
constexpr int kSpinPolls = 1 << 8;
constexpr int kPollsPerClockRead = 32;

constexpr std::uint64_t generation_of(std::uint64_t ticket) { return ticket >> 32; }
constexpr int count_of(std::uint64_t ticket) { return static_cast<int>((ticket >> 16) & 0xffff); }
constexpr int next_of(std::uint64_t ticket) { return static_cast<int>(ticket & 0xffff); }

}  // namespace

ThreadTeam::ThreadTeam(int threads) : size_(std::max(threads, 1)) {
  try {
    workers_.reserve(static_cast<std::size_t>(size_ - 1));
    for (int t = 1; t < size_; ++t) workers_.push_back(start_thread([this] { work(); }));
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

void ThreadTeam::take_pieces(std::uint64_t generation) {
  std::uint64_t ticket = ticket_.load(std::memory_order_acquire);
  while (generation_of(ticket) == generation && next_of(ticket) < count_of(ticket)) {
    if (ticket_.compare_exchange_weak(ticket, ticket + 1, std::memory_order_acq_rel, std::memory_order_acquire)) {
      // The run cannot end, nor its task change, before this piece is done.
      call(next_of(ticket));
      done_.fetch_add(1, std::memory_order_release);
      ticket = ticket_.load(std::memory_order_acquire);
    }
  }
}

void ThreadTeam::run_raw(RawTask task, void* context, int count) {
  assert(count >= 0 && count < 0x10000);
  if (size_ == 1 || count <= 1) {
    for (int piece = 0; piece < count; ++piece) task(context, piece);
    return;
  }
  task_.store(task, std::memory_order_relaxed);
  context_.store(context, std::memory_order_relaxed);
  done_.store(0, std::memory_order_relaxed);
  generation_ = generation_ + 1;
  // seq_cst store, then seq_cst load of sleepers_: a worker that registers
  // as a sleeper either sees this run's ticket or is counted here and woken.
  ticket_.store((generation_ << 32) | (static_cast<std::uint64_t>(count) << 16), std::memory_order_seq_cst);
  if (sleepers_.load(std::memory_order_seq_cst) > 0) ticket_.notify_all();
  take_pieces(generation_);
  for (int polls = 0; done_.load(std::memory_order_acquire) != count; ++polls) {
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

void ThreadTeam::work() {
  std::uint64_t seen = 0;  // the last generation this worker took part in
  for (;;) {
    std::uint64_t ticket = ticket_.load(std::memory_order_acquire);
    const auto until = std::chrono::steady_clock::now() + kSpinTime;
    for (int polls = 1; generation_of(ticket) == seen; ++polls) {
      if (polls % kPollsPerClockRead == 0 && std::chrono::steady_clock::now() >= until) break;
      WEXLA_PAUSE();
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
    take_pieces(seen);
  }
}

}  // namespace wexla::parallel
