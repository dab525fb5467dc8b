/*
 * Runs one piece of work on its own thread and queues what it tells for another thread to collect.
 * The observer calls go through push, which stamps the event and appends it under mutex_; wait
 * swaps the whole queue out under the same lock, together with the finished flag. After the last
 * batch, join ends the thread and passes on its failure.
 */
#include "python/aside.h"

#include <cfenv>
#include <utility>

#include "problem/problem.h"

namespace wexla::python {

Aside::Aside(std::function<void(problem::Observer&)> work) : start_(std::chrono::steady_clock::now()) {
  thread_ = std::thread([this, work = std::move(work)] {
    std::fesetenv(FE_DFL_ENV);
    std::exception_ptr failure;
    // An exception leaving a thread's function would end the process, so it is stored for join to
    // rethrow.
    try {
      work(*this);
    } catch (...) {
      failure = std::current_exception();
    }
    const std::lock_guard<std::mutex> lock(mutex_);
    failure_ = failure;
    finished_ = true;
    told_.notify_all();
  });
}

Aside::~Aside() {
  if (!thread_.joinable()) return;
  request_stop();
  thread_.join();
}

Aside::Batch Aside::wait(std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(mutex_);
  told_.wait_for(lock, timeout, [this] { return finished_ || !events_.empty(); });
  Batch b;
  b.events.swap(events_);
  b.finished = finished_;
  return b;
}

void Aside::join() {
  if (thread_.joinable()) thread_.join();
  // Read without the lock, since the thread that writes it has ended.
  if (failure_) std::rethrow_exception(failure_);
}

void Aside::push(Event e) {
  e.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  const std::lock_guard<std::mutex> lock(mutex_);
  events_.push_back(std::move(e));
  told_.notify_all();
}

void Aside::stage(std::string_view what) { push({Event::Kind::stage, std::string(what)}); }

void Aside::step(const problem::BlockKey& key, int step, int converged_levels) {
  push({Event::Kind::step, problem::block_text(key), key.j, key.parity, step, converged_levels});
}

void Aside::warn(std::string_view text) { push({Event::Kind::warning, std::string(text)}); }
void Aside::note(std::string_view text) { push({Event::Kind::note, std::string(text)}); }

}  // namespace wexla::python
