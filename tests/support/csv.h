#pragma once
// The fields of a CSV line as the programs write it (no quoting, so every
// separator splits), or of any text with a plain separator.
#include <string>
#include <vector>

namespace wexla::testing {

// The fields of `line` between each `sep`: "a,,b" has three, "" has one.
std::vector<std::string> split_fields(const std::string& line, char sep = ',');

}  // namespace wexla::testing
