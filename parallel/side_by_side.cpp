/*
 * Hands out task indices from a shared atomic counter to the caller and its helpers, joining every
 * helper before returning or throwing.
 */
#include "parallel/side_by_side.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "parallel/thread_team.h"

namespace wexla::parallel {

void side_by_side(int count, int threads, const std::function<void(int)>& task) {
  std::atomic<int> next{0};
  std::exception_ptr failure;
  std::mutex failure_mutex;
  auto work = [&] {
    for (int i = next++; i < count; i = next++) {
      try {
        task(i);
      } catch (...) {
        const std::lock_guard lock(failure_mutex);
        if (!failure) failure = std::current_exception();
        // Later draws get count or more, so every thread's loop ends after its current task.
        next = count;
      }
    }
  };
  std::vector<std::thread> helpers;
  // With count 3 and threads 8, n is 3: two helpers plus the caller.
  const int n = std::max(1, std::min(threads, count));
  try {
    for (int t = 1; t < n; ++t) helpers.push_back(start_thread(work));
  } catch (...) {
    next = count;
    // Destroying a joinable std::thread would call std::terminate.
    for (std::thread& h : helpers) h.join();
    throw;
  }
  work();
  for (std::thread& h : helpers) h.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace wexla::parallel
