// The thread team: every piece of every run exactly once, however the workers
// are woken; a piece that throws, on any thread, reaches the caller.
#include "parallel/thread_team.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace wexla::parallel {
namespace {

// Every piece of every run exactly once, for team sizes around the piece counts
// and many runs in a row (a lost, repeated or late piece shows in the counts).
TEST(ThreadTeam, RunsEveryPieceExactlyOnce) {
  for (int threads : {1, 2, 3, 7}) {
    ThreadTeam team(threads);
    for (int count : {0, 1, 2, 3, 7, 8, 100}) {
      std::vector<int> calls(count, 0);
      auto task = [&](int piece) { ++calls[piece]; };
      for (int run = 0; run < 300; ++run) team.run(task, count);
      for (int piece = 0; piece < count; ++piece)
        EXPECT_EQ(calls[piece], 300) << "threads " << threads << " count " << count << " piece " << piece;
    }
  }
}

// Runs after the workers have fallen asleep (a pause longer than their spin)
// and runs in quick succession (workers still polling) both see every piece:
// a lost wake-up shows as a hang or a missed piece, a late worker as a
// repeated one.
TEST(ThreadTeam, WakesSleepingWorkersForEveryRun) {
  for (int threads : {2, 5}) {
    ThreadTeam team(threads);
    std::vector<std::atomic<int>> calls(64);
    auto task = [&](int piece) { calls[piece].fetch_add(1, std::memory_order_relaxed); };
    int runs = 0;
    for (const auto pause :
         {std::chrono::microseconds(0), std::chrono::microseconds(30), std::chrono::microseconds(3000)}) {
      for (int run = 0; run < 20; ++run, ++runs) {
        std::this_thread::sleep_for(pause);
        team.run(task, 64);
      }
    }
    for (int piece = 0; piece < 64; ++piece)
      EXPECT_EQ(calls[piece].load(), runs) << "threads " << threads << " piece " << piece;
  }
}

// A piece that throws, on the calling thread or on a worker, ends the run with
// that exception on the caller: the pieces under way finish, none runs twice,
// and the team serves the next run in full. The kinds the solver meets: out of
// memory and a stop of the program (any exception type is carried).
TEST(ThreadTeam, ExceptionOfAnyPieceOnAnyThreadReachesTheCaller) {
  struct Failure {
    const char* name;
    bool on_worker;  // thrown by a worker (else by the calling thread)
    bool bad_alloc;  // std::bad_alloc (else std::runtime_error)
  };
  const Failure failures[] = {
      {"out of memory on a worker", true, true},
      {"an error on a worker", true, false},
      {"an error on the calling thread", false, false},
  };
  for (int threads : {1, 2, 3, 7}) {
    ThreadTeam team(threads);
    for (const Failure& f : failures) {
      if (f.on_worker && threads == 1) continue;
      SCOPED_TRACE(testing::Message() << f.name << ", team of " << threads);
      const std::thread::id caller = std::this_thread::get_id();
      std::atomic<bool> caller_in{false}, worker_in{false};
      std::vector<std::atomic<int>> calls(200);
      auto task = [&](int piece) {
        const bool mine = std::this_thread::get_id() == caller;
        (mine ? caller_in : worker_in).store(true);
        calls[static_cast<std::size_t>(piece)].fetch_add(1);
        // Each kind of thread holds its first piece until the other kind has
        // one, so that both take part.
        const std::atomic<bool>& other = mine ? worker_in : caller_in;
        for (int wait = 0; threads > 1 && !other.load() && wait < 1000000; ++wait) std::this_thread::yield();
        if (mine != f.on_worker) {
          if (f.bad_alloc) throw std::bad_alloc();
          throw std::runtime_error("piece failed");
        }
      };
      bool caught = false;
      try {
        team.run(task, 200);
      } catch (const std::bad_alloc&) {
        caught = f.bad_alloc;
      } catch (const std::runtime_error& e) {
        caught = !f.bad_alloc && std::string(e.what()) == "piece failed";
      }
      EXPECT_TRUE(caught);
      for (const std::atomic<int>& c : calls) EXPECT_LE(c.load(), 1);
      std::vector<int> after(64, 0);
      auto count = [&](int piece) { ++after[static_cast<std::size_t>(piece)]; };
      team.run(count, 64);
      for (int piece = 0; piece < 64; ++piece) EXPECT_EQ(after[static_cast<std::size_t>(piece)], 1) << piece;
    }
  }
}

}  // namespace
}  // namespace wexla::parallel
