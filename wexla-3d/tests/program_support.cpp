/*
 * Support for tests that run the program as a child process: it merges a base grid's arguments
 * with a test's own and turns CSV text into rows keyed by header name.
 */
#include "wexla-3d/tests/program_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "tests/support/csv.h"
#include "tests/support/files.h"

namespace wexla::app3d::program_test {

wexla::testing::Outcome run_program(const std::string& dir, std::vector<std::string> args) {
  wexla::testing::ChildSetup setup;
  setup.dir = dir;
  setup.args = std::move(args);
  return wexla::testing::run_child(WEXLA3D_PROGRAM, setup);
}

std::vector<std::string> on_grid(const std::vector<std::string>& grid, const std::vector<std::string>& extra) {
  std::vector<std::string> args;
  // Testing i + 1 keeps an empty grid from underflowing and drops a last option without a value.
  for (std::size_t i = 0; i + 1 < grid.size(); i += 2) {
    // With grid {--nr, 8, --nx, 9} and extra {--nr, 10} the result is {--nx, 9, --nr, 10}.
    if (std::find(extra.begin(), extra.end(), grid[i]) != extra.end()) continue;
    args.insert(args.end(), {grid[i], grid[i + 1]});
  }
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}

std::vector<std::map<std::string, std::string>> csv_rows(const std::string& text) {
  const auto lines = wexla::testing::lines_of(text);
  std::vector<std::map<std::string, std::string>> rows;
  if (lines.empty()) return rows;
  const auto names = wexla::testing::split_fields(lines[0], ',');
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const auto f = wexla::testing::split_fields(lines[i], ',');
    // A mismatch fails the test but does not stop the parse, so the loop below is bounded by both
    // sizes.
    EXPECT_EQ(f.size(), names.size()) << lines[i];
    std::map<std::string, std::string> row;
    for (std::size_t k = 0; k < f.size() && k < names.size(); ++k) row[names[k]] = f[k];
    rows.push_back(row);
  }
  return rows;
}

}  // namespace wexla::app3d::program_test
