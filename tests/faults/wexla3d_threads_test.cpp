// wexla-3d when its threads fail: a thread count the system cannot start and
// memory that runs out while the blocks run on their threads each end the run
// with one clear line and status 2, never with std::terminate (status 134) or
// a signal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "child.h"
#include "tests/support/sanitizer.h"

namespace wexla::faults {
namespace {

const std::string kProgram = WEXLA3D_PATH;

TEST(Wexla3dThreads, FailuresOnAnyThreadEndWithTheirMessageAndStatus2) {
  if (wexla::test::kSanitized) GTEST_SKIP() << "memory limits and the address sanitizer's shadow memory do not mix";
  struct Case {
    const char* name;
    std::vector<std::string> args;
    long data_limit, stack_limit;  // bytes, -1 for none
    const char* message;
  };
  // The limits are ones the memory estimate before the work is not compared
  // with: the failures come on the solver's threads.
  const Case cases[] = {
      // Thread stacks of 1 GB each: two fit in the data limit of 3 GB, the
      // blocks' threads and their checks' threads do not.
      {"a thread that cannot be started",
       {"--nr", "10", "--nr-primitive", "60", "--nx", "16", "--limit", "8000", "--threads", "8", "--csv"},
       3L << 30,
       1L << 30,
       "wexla-3d: cannot start 8 threads: Resource temporarily unavailable (ask fewer with --threads)\n"},
      // The grid fits, the kept Lanczos vectors (a GB per block) do not: each
      // block's thread runs out of memory when it starts.
      {"memory out on the blocks' threads",
       {"--nr", "40", "--nx", "50", "--limit", "20000", "--threads", "2", "--csv"},
       600L << 20,
       -1,
       "wexla-3d: out of memory\n"},
      {"memory out with one thread",
       {"--nr", "40", "--nx", "50", "--limit", "20000", "--threads", "1", "--csv"},
       600L << 20,
       -1,
       "wexla-3d: out of memory\n"},
  };
  for (const Case& c : cases) {
    const std::string dir = make_temp_dir();
    Fault fault{dir, "", c.args};
    fault.data_limit = c.data_limit;
    fault.stack_limit = c.stack_limit;
    const Outcome o = run(kProgram, fault);
    EXPECT_FALSE(o.signalled) << c.name << ": killed by signal " << o.status - 128 << "\n" << o.err;
    EXPECT_EQ(o.status, 2) << c.name << ": " << o.err;
    // The last line of the error stream (a warning on the grid may come before it).
    const std::string message(c.message);
    EXPECT_TRUE(o.err.size() >= message.size() &&
                o.err.compare(o.err.size() - message.size(), message.size(), message) == 0)
        << c.name << ": " << o.err;
    EXPECT_EQ(o.out, "") << c.name;
    remove_tree(dir);
  }
}

}  // namespace
}  // namespace wexla::faults
