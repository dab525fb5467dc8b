// The thread team: every piece of every run exactly once, however the workers
// are woken.
#include "parallel/thread_team.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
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

}  // namespace
}  // namespace wexla::parallel
