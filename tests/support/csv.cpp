/*
 * Cuts a line at each separator in one pass; the last push keeps a trailing field, so "a," gives
 * two.
 */
#include "tests/support/csv.h"

namespace wexla::testing {

std::vector<std::string> split_fields(const std::string& line, char sep) {
  std::vector<std::string> f;
  std::string cur;
  for (const char c : line) {
    if (c == sep) {
      f.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  f.push_back(cur);
  return f;
}

}  // namespace wexla::testing
