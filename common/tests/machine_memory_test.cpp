/*
 * Checks how the machine's memory is found and quoted. The parser is fed made-up text, so its
 * cases do not depend on the host, while the ceiling is asked of the running machine and compared
 * with the process limit.
 */
#include "common/machine_memory.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <optional>
#include <string>

namespace wexla {
namespace {

// The number must be followed by kB and fit 64 bits; 16 kB gives 16384 bytes.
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

TEST(MachineMemory, TheCeilingIsAtMostTheAddressSpaceLimit) {
  const auto ceiling = memory_ceiling();
  ASSERT_TRUE(ceiling.has_value());
  EXPECT_GT(ceiling->bytes, 0u);
  rlimit lim{};
  ASSERT_EQ(getrlimit(RLIMIT_AS, &lim), 0);
  // Without a limit there is nothing to compare with.
  if (lim.rlim_cur != RLIM_INFINITY) {
    EXPECT_LE(ceiling->bytes, lim.rlim_cur);
  }
}

// Units step by 1000 after rounding: 999.6e9 would round to 1000 GB and so reads 1 TB.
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
