#include "wexla-3d/thread_team.h"

#include <algorithm>
#include <cassert>
#include <chrono>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define WEXLA_PAUSE() _mm_pause()
#else
#define WEXLA_PAUSE() ((void)0)
#endif

namespace wexla {
namespace {

// An idle worker first polls with a pause (a few microseconds: the gap between
// the steps of one operator application), then polls yielding its core to any
// other runnable thread for up to kYieldTime (longer than the gap between two
// applications in a recursion), then sleeps until the next run. Yielding keeps
// the next run's start cheap without taking a busy machine's cores from the
// threads that have work, the calling thread's serial work included.
constexpr int kSpinPolls = 1 << 8;
constexpr auto kYieldTime = std::chrono::microseconds(2000);

constexpr std::uint64_t generation_of(std::uint64_t ticket) { return ticket >> 32; }
constexpr int count_of(std::uint64_t ticket) { return static_cast<int>((ticket >> 16) & 0xffff); }
constexpr int next_of(std::uint64_t ticket) { return static_cast<int>(ticket & 0xffff); }

}  // namespace

ThreadTeam::ThreadTeam(int threads) : size_(std::max(threads, 1)) {
  workers_.reserve(static_cast<std::size_t>(size_ - 1));
  for (int t = 1; t < size_; ++t) workers_.emplace_back([this] { work(); });
}

ThreadTeam::~ThreadTeam() {
  stopping_.store(true, std::memory_order_relaxed);
  ticket_.store((generation_ + 1) << 32, std::memory_order_release);
  ticket_.notify_all();
  for (std::thread& w : workers_) w.join();
}

void ThreadTeam::take_pieces(std::uint64_t generation) {
  std::uint64_t ticket = ticket_.load(std::memory_order_acquire);
  while (generation_of(ticket) == generation && next_of(ticket) < count_of(ticket)) {
    if (ticket_.compare_exchange_weak(ticket, ticket + 1, std::memory_order_acq_rel, std::memory_order_acquire)) {
      // The run cannot end, nor its task change, before this piece is done.
      task_.load(std::memory_order_relaxed)(context_.load(std::memory_order_relaxed), next_of(ticket));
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
  ticket_.store((generation_ << 32) | (static_cast<std::uint64_t>(count) << 16), std::memory_order_release);
  ticket_.notify_all();
  take_pieces(generation_);
  for (int polls = 0; done_.load(std::memory_order_acquire) != count; ++polls) {
    if (polls < kSpinPolls)
      WEXLA_PAUSE();
    else
      std::this_thread::yield();
  }
}

void ThreadTeam::work() {
  std::uint64_t seen = 0;  // the last generation this worker took part in
  for (;;) {
    std::uint64_t ticket = ticket_.load(std::memory_order_acquire);
    for (int polls = 0; generation_of(ticket) == seen && polls < kSpinPolls; ++polls) {
      WEXLA_PAUSE();
      ticket = ticket_.load(std::memory_order_acquire);
    }
    if (generation_of(ticket) == seen) {
      const auto until = std::chrono::steady_clock::now() + kYieldTime;
      while (generation_of(ticket) == seen && std::chrono::steady_clock::now() < until) {
        std::this_thread::yield();
        ticket = ticket_.load(std::memory_order_acquire);
      }
    }
    while (generation_of(ticket) == seen) {
      ticket_.wait(ticket, std::memory_order_acquire);
      ticket = ticket_.load(std::memory_order_acquire);
    }
    if (stopping_.load(std::memory_order_relaxed)) return;
    seen = generation_of(ticket);
    take_pieces(seen);
  }
}

}  // namespace wexla
