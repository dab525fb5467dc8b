#pragma once
// The command line of wexla-levels.
//
// Options take their value as the next argument or after '=' (--emax 25000,
// --emax=25000), each once. Anything else, a missing or malformed value, an
// option given twice, or contradicting options end the program through
// io_error("command line", ...) (status 2) with a message naming the option and
// what was expected.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/option_reader.h"
#include "common/option_table.h"

namespace wexla {

// --help, --version, --csv and --json (StandardOptions), and the table's own.
struct Options : StandardOptions {
  std::string report = "wexla-2.out";
  std::string coefficients = "ck.dat";
  double emax = 30000.0;
  bool all = false;
  std::string svg_spectrum;     // empty: not written
  std::string svg_convergence;  // empty: not written
  int samples = 120;            // step counts of the convergence diagram
  // Thresholds; unset: the defaults derived from the matrix norm (level_table.h).
  std::optional<double> bound_max;
  std::optional<double> merge_tol;
  std::optional<double> a1_min;
  std::optional<double> b2_max;
  std::optional<double> pair_gap;
};

// The table of the options (common/option_table.h), reading into `options`
// (the four standard ones through `standard`): the reader and --help are
// made from it.
std::vector<Option> option_table(Options& options, StandardOptionReader& standard);

// `args` are the arguments after the program name.
Options parse_options(std::span<const std::string_view> args);

// The text of --help.
std::string help_text();

}  // namespace wexla
