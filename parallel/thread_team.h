#pragma once
// A small persistent team of threads for fork-join loops over independent
// pieces of work.
//
// ThreadTeam(n) starts n - 1 worker threads once. run(task, count) calls
// task(c) exactly once for every c in [0, count), on the calling thread and the
// workers, and returns when every call has returned. Each thread owns a
// contiguous range of the pieces (thread t, the caller being 0, the range
// [count t / n, count (t + 1) / n)) and takes them from its front, one at a
// time; a thread whose range is empty takes pieces from the back of the
// others'. So a piece runs on the same thread run after run (its data stays
// in that core's cache, and neighbouring ranges of different runs, a vector's
// chunks and an operator's rows, land on the same thread), while a thread
// that the system has descheduled holds up no more than the piece it is
// working on. Which thread runs which piece is not fixed all the same; give
// each piece a fixed set of whole outputs (every sum of an output inside one
// piece, in its own order) and the results are the same bits for any team
// size. Nothing is allocated per run. An idle worker
// polls (with a pause) for up to a millisecond, longer than the serial work of
// a recursion step between two applications, so that a team stays awake
// through a recursion; then it sleeps on the run word (a futex) until the next
// run, so that in the solver's checks, after the run and while other work is
// done the workers take no core from anything else on the machine. A run wakes
// the sleepers only when there are any. One run at a time (not reentrant);
// count < 65536. One team may serve several operators used one after the
// other.
//
// Failures. A piece that throws (std::bad_alloc, Fatal, anything) on any
// thread ends the run: the pieces not yet started are skipped, the run waits
// for those under way, and run() rethrows the first exception on the calling
// thread; the team stays usable. A worker that the system cannot start makes
// the constructor stop the workers already started and throw
// ThreadStartError (a std::system_error with the system's code).
#include <atomic>
#include <cstdint>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace wexla::parallel {

// A thread the system could not start (std::thread's std::system_error,
// typically EAGAIN: "Resource temporarily unavailable").
class ThreadStartError : public std::system_error {
public:
  using std::system_error::system_error;
};

// std::thread(f), with a failure to start thrown as ThreadStartError.
template <class F>
std::thread start_thread(F&& f) {
  try {
    return std::thread(std::forward<F>(f));
  } catch (const std::system_error& e) {
    throw ThreadStartError(e.code(), "cannot start a thread");
  }
}

class ThreadTeam {
public:
  explicit ThreadTeam(int threads);
  ~ThreadTeam();
  ThreadTeam(const ThreadTeam&) = delete;
  ThreadTeam& operator=(const ThreadTeam&) = delete;

  int size() const { return size_; }

  template <class Task>
  void run(Task& task, int count) {
    run_raw([](void* context, int piece) { (*static_cast<Task*>(context))(piece); }, &task, count);
  }

private:
  using RawTask = void (*)(void*, int);
  void run_raw(RawTask task, void* context, int count);
  // Takes pieces of the run `generation` of `count` pieces until none is
  // left: from the front of range `self`, then from the back of the others.
  // Returns the count taken.
  int take_pieces(std::uint64_t generation, int count, int self);
  // The range word of thread t at the start of a run.
  std::uint64_t range_of(std::uint64_t generation, int count, int t) const;
  // Calls the piece, keeping the first exception of the run.
  void call(int piece) noexcept;
  void work(int self);
  void stop_workers();

  int size_;
  std::uint64_t generation_ = 0;  // of the last run; written by the calling thread only
  // generation (32 bits) | count (16 bits): the announcement of a run.
  std::atomic<std::uint64_t> ticket_{0};
  // Per thread, each word on a cache line of its own: its range, generation
  // (32 bits) | next piece (16 bits) | end (16 bits), so that a piece is taken
  // only while its run is current; and its report, generation (32 bits) |
  // pieces done (32 bits).
  struct Slot {
    alignas(64) std::atomic<std::uint64_t> range{0};
    alignas(64) std::atomic<std::uint64_t> done{0};
  };
  std::vector<Slot> slots_;
  std::atomic<int> sleepers_{0};  // workers asleep or about to sleep on ticket_
  std::atomic<RawTask> task_{nullptr};
  std::atomic<void*> context_{nullptr};
  std::atomic<bool> stopping_{false};
  std::atomic<bool> failed_{false};  // a piece of the current run has thrown
  std::mutex failure_mutex_;
  std::exception_ptr failure_;  // the first exception of the current run
  std::vector<std::thread> workers_;
};

}  // namespace wexla::parallel
