#pragma once
// What a finished run of wexla-3d says about itself beyond its table: the
// warnings it writes on the error stream once the table is out, and whether
// it did all it was asked. A run that did not ends with exit status 3
// (kIncompleteStatus of common/fatal.h) after writing everything.
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "wexla-3d/table.h"

namespace wexla::app3d {

struct Diagnosis {
  std::vector<std::string> warnings;  // one line each, without the program's name
  bool incomplete = false;
  // A warning that makes the run incomplete.
  void fail(std::string line) {
    warnings.push_back(std::move(line));
    incomplete = true;
  }
};

// A block that the step cap stopped before its check was complete: its
// levels found are in the table, and the warning names the block, how many
// levels were found, at least how many are missing (unconverged values below
// the limit that no level explains) and up to about how many (the count
// rovib::expected_levels gives for the block, less those found), and what to
// raise. A run that found no level at all. `max_steps` is --max-steps if
// given.
void check_blocks(const Table& table, std::optional<int> max_steps, Diagnosis& diagnosis);

// "level 7", "levels 3, 5-9 and 12": level numbers in ascending order, runs
// of consecutive numbers joined; beyond 12 items ", ... (N levels)".
std::string level_list(std::span<const int> numbers);

}  // namespace wexla::app3d
