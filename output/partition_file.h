#pragma once
// The partition-function file: one line per temperature, in the order given,
// bare lines without a heading, fields separated by at least one blank in
// fixed columns (a line is 32 characters):
//
//   columns  field      format  meaning
//    1-9     T          %9.2f   temperature, K (up to 999999.99 in the width)
//   11-28    Q          %18.6f  the partition function at T (up to 10^11 in the width)
//   30-32    converged  %-3s    "yes", or "no" when the run cannot converge Q
//                               at T (the error stream and the JSON say why)
//
// A wider field pushes the rest of its line right and a blank stays between
// fields, so a reader that splits on blanks reads every line; the fixed
// columns hold within the ranges above. read_partition_file reads what
// write_partition_file writes (the tests' reader; Q back to its 6 decimals).
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/line_sink.h"

namespace wexla::output {

struct PartitionValue {
  double temperature = 0;  // K
  double q = 0;
  bool converged = true;
  friend bool operator==(const PartitionValue&, const PartitionValue&) = default;
};

std::string partition_line(const PartitionValue& value);
void write_partition_file(std::span<const PartitionValue> values, LineSink& out);

// The values of the file's `text`; a line that is not three fields (two
// numbers, then yes or no) throws std::invalid_argument naming it.
std::vector<PartitionValue> read_partition_file(std::string_view text);

}  // namespace wexla::output
