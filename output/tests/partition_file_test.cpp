// The partition-function file: its exact lines in fixed columns, and what a
// reader splitting on blanks gets back.
#include "output/partition_file.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace wexla::output {
namespace {

// The last entry is the widest case: 12345678901.000000 takes 18 characters, the whole q column,
// so only the separating blank stands before it.
const std::vector<PartitionValue> kValues = {
    {10.0, 1.0000412, true}, {296.0, 174.5812345, true}, {1500.5, 3725.25, false}, {99999.99, 12345678901.0, false}};

TEST(PartitionFile, LinesInFixedColumnsReadBack) {
  StringSink out;
  write_partition_file(kValues, out);
  // The flag is padded to three characters, so "no " ends in a blank and lines with either flag
  // have equal length.
  const std::vector<std::string> expected = {
      // clang-format off
      "    10.00           1.000041 yes",
      "   296.00         174.581234 yes",
      "  1500.50        3725.250000 no ",
      " 99999.99 12345678901.000000 no ",
      // clang-format on
  };
  EXPECT_EQ(out.lines, expected);
  std::string text;
  for (const std::string& l : out.lines) text += l + "\n";
  const std::vector<PartitionValue> back = read_partition_file(text);
  ASSERT_EQ(back.size(), kValues.size());
  for (std::size_t i = 0; i < back.size(); ++i) {
    // Reading back can be off by half a unit of the last decimal written: 0.005 for two decimals,
    // 5e-7 for six.
    EXPECT_NEAR(back[i].temperature, kValues[i].temperature, 0.005);
    EXPECT_NEAR(back[i].q, kValues[i].q, 5e-7);
    EXPECT_EQ(back[i].converged, kValues[i].converged);
  }
  // A line without its flag is rejected, as is a flag other than yes or no.
  EXPECT_THROW(read_partition_file("296.00 174.58\n"), std::invalid_argument);
  EXPECT_THROW(read_partition_file("296.00 174.58 maybe\n"), std::invalid_argument);
}

}  // namespace
}  // namespace wexla::output
