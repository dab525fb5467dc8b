/*
 * Writes partition-function values as one text line per temperature and parses such text back into
 * the same records.
 */
#include "output/partition_file.h"

#include <sstream>
#include <stdexcept>

#include "output/format_string.h"

namespace wexla::output {

std::string partition_line(const PartitionValue& v) {
  return format("%9.2f %18.6f %-3s", v.temperature, v.q, v.converged ? "yes" : "no");
}

void write_partition_file(std::span<const PartitionValue> values, LineSink& out) {
  for (const PartitionValue& v : values) out.line(partition_line(v));
}

std::vector<PartitionValue> read_partition_file(std::string_view text) {
  std::vector<PartitionValue> values;
  std::istringstream lines{std::string(text)};
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    PartitionValue v;
    std::string converged, rest;
    // The last extraction must fail: a fourth field makes the line invalid. An empty line fails at
    // the first extraction, so blank lines throw too, while the newline ending the file adds no
    // line.
    if (!(fields >> v.temperature >> v.q >> converged) || (converged != "yes" && converged != "no") ||
        (fields >> rest)) {
      throw std::invalid_argument("not a line of a partition-function file: \"" + line + "\"");
    }
    v.converged = converged == "yes";
    values.push_back(v);
  }
  return values;
}

}  // namespace wexla::output
