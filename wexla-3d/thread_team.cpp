#include "wexla-3d/thread_team.h"

#include <algorithm>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define WEXLA_PAUSE() _mm_pause()
#else
#define WEXLA_PAUSE() ((void)0)
#endif

namespace wexla {
namespace {
// Polls before a worker goes to sleep: long enough to bridge the gap between
// the phases of one operator application and between consecutive ones.
constexpr int kSpinPolls = 1 << 15;
}  // namespace

ThreadTeam::ThreadTeam(int threads) : size_(std::max(threads, 1)) {
  workers_.reserve(static_cast<std::size_t>(size_ - 1));
  for (int t = 1; t < size_; ++t) workers_.emplace_back([this, t] { work(t); });
}

ThreadTeam::~ThreadTeam() {
  stopping_.store(true, std::memory_order_relaxed);
  generation_.fetch_add(1, std::memory_order_release);
  generation_.notify_all();
  for (std::thread& w : workers_) w.join();
}

void ThreadTeam::run_raw(RawTask task, void* context) {
  if (size_ == 1) {
    task(context, 0);
    return;
  }
  task_ = task;
  context_ = context;
  remaining_.store(size_ - 1, std::memory_order_relaxed);
  generation_.fetch_add(1, std::memory_order_release);
  generation_.notify_all();
  task(context, 0);
  for (int polls = 0; remaining_.load(std::memory_order_acquire) != 0; ++polls) {
    if (polls < kSpinPolls)
      WEXLA_PAUSE();
    else
      std::this_thread::yield();
  }
}

void ThreadTeam::work(int t) {
  std::uint64_t seen = 0;
  for (;;) {
    std::uint64_t now = generation_.load(std::memory_order_acquire);
    for (int polls = 0; now == seen && polls < kSpinPolls; ++polls) {
      WEXLA_PAUSE();
      now = generation_.load(std::memory_order_acquire);
    }
    if (now == seen) {
      generation_.wait(seen, std::memory_order_acquire);
      now = generation_.load(std::memory_order_acquire);
    }
    seen = now;
    if (stopping_.load(std::memory_order_relaxed)) return;
    task_(context_, t);
    remaining_.fetch_sub(1, std::memory_order_release);
  }
}

}  // namespace wexla
