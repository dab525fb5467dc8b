// wexla-3d when its threads fail: a thread count the system cannot start and
// memory that runs out while the blocks run on their threads each end the run
// with one clear line and status 2, never with std::terminate (status 134) or
// a signal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "child.h"

namespace wexla::faults {
namespace {

const std::string kProgram = WEXLA3D_PATH;

TEST(Wexla3dThreads, FailuresOnAnyThreadEndWithTheirMessageAndStatus2) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "address-space limits and the address sanitizer's shadow memory do not mix";
#endif
  struct Case {
    const char* name;
    std::vector<std::string> args;
    long address_space;  // bytes
    const char* message;
  };
  const Case cases[] = {
      // The largest grid's blocks use a hundred threads or more; their stacks
      // (some MB each) do not fit in 1 GB.
      {"more threads than can be started",
       {"--nr", "70", "--nx", "120", "--threads", "1024", "--max-steps", "1", "--csv"},
       1L << 30,
       "wexla-3d: cannot start 1024 threads: Resource temporarily unavailable (ask fewer with --threads)\n"},
      // The grid fits, the kept Lanczos vectors (a GB per block) do not: each
      // block's thread runs out of memory when it starts.
      {"memory out on the blocks' threads",
       {"--nr", "40", "--nx", "50", "--limit", "20000", "--threads", "2", "--csv"},
       600L << 20,
       "wexla-3d: out of memory\n"},
      {"memory out with one thread",
       {"--nr", "40", "--nx", "50", "--limit", "20000", "--threads", "1", "--csv"},
       600L << 20,
       "wexla-3d: out of memory\n"},
  };
  for (const Case& c : cases) {
    const std::string dir = make_temp_dir();
    Fault fault{dir, "", c.args};
    fault.address_space_limit = c.address_space;
    const Outcome o = run(kProgram, fault);
    EXPECT_FALSE(o.signalled) << c.name << ": killed by signal " << o.status - 128 << "\n" << o.err;
    EXPECT_EQ(o.status, 2) << c.name << ": " << o.err;
    EXPECT_EQ(o.err, c.message) << c.name;
    EXPECT_EQ(o.out, "") << c.name;
    remove_tree(dir);
  }
}

}  // namespace
}  // namespace wexla::faults
