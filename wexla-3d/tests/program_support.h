#pragma once
// What the tests of the built wexla-3d program share: a run of the program in
// a working folder, the arguments of a small grid with a test's own options,
// and the rows of its CSV output.
#include <map>
#include <string>
#include <vector>

#include "tests/support/child.h"

namespace wexla::app3d::program_test {

// Runs the built wexla-3d in the folder `dir` (which must exist) with `args`.
wexla::testing::Outcome run_program(const std::string& dir, std::vector<std::string> args);

// The option-value pairs of `grid` with `extra` after them; an option that
// `extra` names replaces the grid's own, so that each option is given once.
std::vector<std::string> on_grid(const std::vector<std::string>& grid, const std::vector<std::string>& extra);

// The rows of CSV `text` as maps from the header's names; a row with another
// number of fields than the header fails the test.
std::vector<std::map<std::string, std::string>> csv_rows(const std::string& text);

}  // namespace wexla::app3d::program_test
