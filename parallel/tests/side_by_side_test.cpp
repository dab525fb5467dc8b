// Tasks side by side: each exactly once for any thread count, each on one
// thread, and the first failure of any task reaches the caller after the
// others have ended.
#include "parallel/side_by_side.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace wexla::parallel {
namespace {

TEST(SideBySide, RunsEveryTaskOnceOnUpToTheThreadsAsked) {
  const struct {
    int count, threads;
  } cases[] = {{0, 1}, {0, 4}, {1, 1}, {1, 8}, {5, 1}, {5, 2}, {5, 5}, {17, 3}, {3, 16}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << " tasks on " << c.threads);
    std::vector<std::atomic<int>> calls(static_cast<std::size_t>(c.count));
    std::mutex mutex;
    std::set<std::thread::id> seen;
    side_by_side(c.count, c.threads, [&](int i) {
      ++calls[static_cast<std::size_t>(i)];
      const std::lock_guard lock(mutex);
      seen.insert(std::this_thread::get_id());
    });
    for (const auto& n : calls) EXPECT_EQ(n.load(), 1);
    EXPECT_LE(static_cast<int>(seen.size()), std::max(1, std::min(c.count, c.threads)));
  }
}

// A throwing task ends the call with its exception; tasks already under way
// finish, none starts twice, and the call returns only after every helper.
TEST(SideBySide, TheFirstFailureReachesTheCaller) {
  for (const int threads : {1, 3}) {
    std::atomic<int> started{0};
    std::atomic<int> running{0};
    EXPECT_THROW(side_by_side(50, threads,
                              [&](int i) {
                                ++started;
                                ++running;
                                if (i == 7) {
                                  --running;
                                  throw std::runtime_error("task 7");
                                }
                                --running;
                              }),
                 std::runtime_error);
    EXPECT_EQ(running.load(), 0);
    EXPECT_LE(started.load(), 50);
    EXPECT_GE(started.load(), 8);
  }
}

}  // namespace
}  // namespace wexla::parallel
