#pragma once
// A small persistent team of threads for fork-join loops.
//
// ThreadTeam(n) starts n - 1 worker threads once; run(task) calls task(t) for
// t = 0 .. n-1, t = 0 on the calling thread, and returns when every call has
// returned. Nothing is allocated per run. Idle workers spin briefly, then sleep
// until the next run. One run at a time (not reentrant); the team must outlive
// no task. Which thread does what is the task's business: give each t a fixed
// share of independent outputs and the results do not depend on n.
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace wexla {

class ThreadTeam {
public:
  explicit ThreadTeam(int threads);
  ~ThreadTeam();
  ThreadTeam(const ThreadTeam&) = delete;
  ThreadTeam& operator=(const ThreadTeam&) = delete;

  int size() const { return size_; }

  template <class Task>
  void run(Task& task) {
    run_raw([](void* context, int t) { (*static_cast<Task*>(context))(t); }, &task);
  }

private:
  using RawTask = void (*)(void*, int);
  void run_raw(RawTask task, void* context);
  void work(int t);

  int size_;
  RawTask task_ = nullptr;
  void* context_ = nullptr;
  std::atomic<std::uint64_t> generation_{0};
  std::atomic<int> remaining_{0};
  std::atomic<bool> stopping_{false};
  std::vector<std::thread> workers_;
};

}  // namespace wexla
