/*
 * Checks how the program learns how much memory it may use. The first tests give fixed text, in
 * the form of the kernel's meminfo, status and control group files, to the parsers, so their
 * results do not depend on the machine. The later ones ask the running process for its ceiling and
 * available memory and compare them with its real address-space limit, once as found and once
 * lowered in a child process. The last covers how byte counts are worded for the reader.
 */
#include "common/machine_memory.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "tests/support/sanitizer.h"

namespace wexla {
namespace {

// A value counts only with digits, the unit kB and a product that fits 64 bits; the twenty-digit
// case exceeds 2^64, about 1.8e19, and gives nothing instead of a wrapped number.
TEST(MachineMemory, MemTotalIsReadFromItsOwnLineOnly) {
  const struct {
    std::string text;
    std::optional<std::uint64_t> bytes;
  } cases[] = {
      {"MemTotal:       24576000 kB\nMemFree:         1000 kB\n", 24576000ull * 1024},
      {"MemFree:  5 kB\nMemTotal: 16 kB\n", 16ull * 1024},
      {"SwapMemTotal: 8 kB\nMemTotal: 4 kB\n", 4ull * 1024},  // not a line of its own
      {"SwapMemTotal: 8 kB\n", std::nullopt},
      {"MemTotal: kB\n", std::nullopt},
      {"MemTotal: 12 MB\n", std::nullopt},
      {"MemTotal: 99999999999999999999 kB\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(mem_total_bytes(c.text), c.bytes) << c.text;
}

TEST(MachineMemory, OtherKeysOfMeminfoAndStatusLines) {
  const struct {
    std::string text, key;
    std::optional<std::uint64_t> bytes;
  } cases[] = {
      {"MemTotal: 16 kB\nMemAvailable:   12 kB\n", "MemAvailable", 12ull * 1024},
      {"MemAvailableX: 3 kB\n", "MemAvailable", std::nullopt},         // another key that starts alike
      {"Name:\tx\nVmSize:\t    3892 kB\n", "VmSize", 3892ull * 1024},  // /proc/self/status: a tab
      {"MemFree: 1 kB\n", "MemAvailable", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(meminfo_bytes(c.text, c.key), c.bytes) << c.text;
}

// The controller field is a comma-separated list matched by whole names, so "memoryless" is no
// match. The root group "/" adds nothing to the mount path, not even a trailing slash.
TEST(MachineMemory, TheMemoryControlGroupOfTheProcess) {
  const struct {
    const char* text;
    std::optional<std::string> path;
    bool v2;
  } cases[] = {
      {"0::/user.slice/session-1.scope\n", "/sys/fs/cgroup/user.slice/session-1.scope", true},
      {"0::/\n", "/sys/fs/cgroup", true},
      {"5:devices:/\n4:memory:/batch/job7\n0::/\n", "/sys/fs/cgroup/memory/batch/job7", false},  // v1 first
      {"3:cpu,memory,blkio:/a\n", "/sys/fs/cgroup/memory/a", false},
      {"3:cpu,cpuacct:/a\n2:memoryless:/b\n", std::nullopt, false},
      {"", std::nullopt, false},
  };
  for (const auto& c : cases) {
    const auto folder = memory_cgroup(c.text);
    ASSERT_EQ(folder.has_value(), c.path.has_value()) << c.text;
    if (!folder) continue;
    EXPECT_EQ(folder->path, *c.path) << c.text;
    EXPECT_EQ(folder->v2, c.v2) << c.text;
  }
  // The v1 figure is 2^63 - 4096, a number that parses well but must still come back as no limit.
  const struct {
    const char* text;
    std::optional<std::uint64_t> bytes;
  } limits[] = {
      {"1073741824\n", 1073741824ull},
      {"max\n", std::nullopt},
      {"9223372036854771712\n", std::nullopt},  // v1's "no limit"
      {"12x\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : limits) EXPECT_EQ(cgroup_limit_bytes(c.text), c.bytes) << c.text;
}

TEST(MachineMemory, TheCeilingIsAtMostTheAddressSpaceLimit) {
  const auto ceiling = memory_ceiling();
  ASSERT_TRUE(ceiling.has_value());
  EXPECT_GT(ceiling->bytes, 0u);
  rlimit lim{};
  ASSERT_EQ(getrlimit(RLIMIT_AS, &lim), 0);
  if (lim.rlim_cur != RLIM_INFINITY) {
    EXPECT_LE(ceiling->bytes, lim.rlim_cur);
  }
  const auto available = memory_available();
  ASSERT_TRUE(available.has_value());
  EXPECT_GT(available->bytes, 0u);
  EXPECT_LE(available->bytes, ceiling->bytes);
}

// In a child: under an address-space limit 64 MB above what the process
// maps, what is available is at most those 64 MB, and the ceiling is the
// limit. Ends with 0 when so.
void available_under_a_limit() {
  const auto before = memory_available();
  std::ifstream status("/proc/self/status");
  const std::string text{std::istreambuf_iterator<char>(status), {}};
  const std::uint64_t mapped = meminfo_bytes(text, "VmSize").value_or(0);
  rlimit lim{};
  getrlimit(RLIMIT_AS, &lim);
  // Only the soft limit moves, and it must start from the size read just before, since RLIMIT_AS
  // counts mappings already made.
  lim.rlim_cur = mapped + (std::uint64_t{64} << 20);
  // Where the limit cannot be set, for example above a lower hard limit, there is nothing to check
  // and the child reports success.
  if (setrlimit(RLIMIT_AS, &lim) != 0) std::exit(0);
  const auto after = memory_available();
  const auto ceiling = memory_ceiling();
  const bool ok =
      before && after && after->bytes <= (std::uint64_t{64} << 20) && ceiling && ceiling->bytes == lim.rlim_cur;
  std::exit(ok ? 0 : 1);
}

TEST(MachineMemory, AvailableMemoryLeavesOutWhatTheProcessHasMapped) {
  if (wexla::test::kSanitized) GTEST_SKIP() << "a sanitizer's shadow memory fills the address space";
  // The lowered limit ends with the child, so later tests keep their address space.
  EXPECT_EXIT(available_under_a_limit(), ::testing::ExitedWithCode(0), "");
}

// Units step by 1000, and rounding comes before the unit is settled: 999.6e9 would round to 1000
// GB, so it reads 1 TB. EB is the last unit, which leaves 1e21 as 1e+03 EB.
TEST(MachineMemory, BytesAreQuotedInThreeDigits) {
  const struct {
    double bytes;
    const char* text;
  } cases[] = {
      {0, "0 bytes"},        {999, "999 bytes"},  {1000, "1 kB"},    {512e3, "512 kB"},
      {1.0737e9, "1.07 GB"}, {23.4e9, "23.4 GB"}, {999.6e9, "1 TB"}, {1e21, "1e+03 EB"},
  };
  for (const auto& c : cases) EXPECT_EQ(byte_text(c.bytes), c.text) << c.bytes;
}

}  // namespace
}  // namespace wexla
