#pragma once
// A small persistent team of threads for fork-join loops over independent
// pieces of work.
//
// ThreadTeam(n) starts n - 1 worker threads once. run(task, count) calls
// task(c) exactly once for every c in [0, count), on the calling thread and the
// workers, and returns when every call has returned. Pieces are handed out one
// at a time from a shared counter, so a thread that the system has descheduled
// holds up no more than the piece it is working on. Which thread runs which
// piece is not fixed; give each piece a fixed set of whole outputs (every sum
// of an output inside one piece, in its own order) and the results are the
// same bits for any team size. Nothing is allocated per run. An idle worker
// polls (with a pause) for up to a millisecond, longer than the serial work of
// a recursion step between two applications, so that a team stays awake
// through a recursion; then it sleeps on the run word (a futex) until the next
// run, so that in the solver's checks, after the run and while other work is
// done the workers take no core from anything else on the machine. A run wakes
// the sleepers only when there are any. One run at a time (not reentrant);
// count < 65536. One team may serve several operators used one after the
// other.
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace wexla::parallel {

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
  // Takes pieces of the run `generation` until none is left.
  void take_pieces(std::uint64_t generation);
  void work();

  int size_;
  std::uint64_t generation_ = 0;  // of the last run; written by the calling thread only
  // generation (32 bits) | count (16 bits) | next piece (16 bits): one word, so
  // a piece is taken only while its run is current.
  std::atomic<std::uint64_t> ticket_{0};
  std::atomic<int> done_{0};
  std::atomic<int> sleepers_{0};  // workers asleep or about to sleep on ticket_
  std::atomic<RawTask> task_{nullptr};
  std::atomic<void*> context_{nullptr};
  std::atomic<bool> stopping_{false};
  std::vector<std::thread> workers_;
};

}  // namespace wexla::parallel
