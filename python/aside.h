#pragma once
// A run solved on a thread of its own while the caller's thread waits, for a
// caller that must stay responsive during the work: the Python module's
// thread releases the interpreter while it waits, wakes at least every few
// tens of milliseconds to hand the run's stages and progress to Python and to
// see whether the user pressed Ctrl-C, and asks the run to stop then
// (problem/observer.h: the stop flag, read before every Lanczos step). Any
// other work that tells an observer and reads its flag runs the same way.
//
//   Aside aside([&](problem::Observer& o) { run.solve(o); });  // on its thread
//   while (true) {
//     const Aside::Batch b = aside.wait(50ms);
//     ...hand b.events over; on an interrupt aside.request_stop()...
//     if (b.finished) break;
//   }
//   aside.join();                         // the run's failure, if any, rethrown
//
// The solving thread starts from the default floating-point environment
// (round to nearest, no flush of subnormals to zero, whatever the caller's
// thread was left with), and the solver's threads inherit it from there: the
// numbers are the program's, bit for bit.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "problem/observer.h"
#include "problem/run.h"

namespace wexla::python {

// What the run told: a stage, a block's progress, a warning or a note.
struct Event {
  enum class Kind { stage, step, warning, note };
  Kind kind = Kind::stage;
  std::string text;       // the stage, warning or note; for a step the block ("A1", "J = 3, parity -")
  int j = 0, parity = 1;  // a step's block
  int step = 0, converged_levels = 0;
  double seconds = 0;  // since the solve began
};

class Aside final : private problem::Observer {
public:
  // Starts `work` on a thread of its own, telling this Aside; what it uses
  // must outlive the Aside. A thread the system cannot start:
  // std::system_error.
  explicit Aside(std::function<void(problem::Observer&)> work);
  // Stops the run and waits for its thread if it still runs.
  ~Aside() override;
  Aside(const Aside&) = delete;
  Aside& operator=(const Aside&) = delete;

  struct Batch {
    std::vector<Event> events;  // in the order told
    bool finished = false;      // the solve has ended (its events are all in this batch or before)
  };
  // The events told since the last call, after waiting up to `timeout` for
  // one or for the end of the solve.
  Batch wait(std::chrono::milliseconds timeout);

  // Asks the run to stop at its next step or stage (lanczos::Stopped).
  void request_stop() { stop_.store(true, std::memory_order_relaxed); }

  // Waits for the solving thread; rethrows what ended the run early.
  void join();

private:
  void stage(std::string_view what) override;
  void step(const problem::BlockKey& key, int step, int converged_levels) override;
  void warn(std::string_view text) override;
  void note(std::string_view text) override;
  const std::atomic<bool>* stop() const override { return &stop_; }
  void push(Event e);

  std::chrono::steady_clock::time_point start_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::condition_variable told_;
  std::vector<Event> events_;
  bool finished_ = false;
  std::exception_ptr failure_;
  std::thread thread_;
};

}  // namespace wexla::python
