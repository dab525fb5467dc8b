#pragma once
// The command-line options of the line list (--J runs), as entries of the
// program's option table (common/option_table.h, section "Line list"):
//   --dipole charges          the built-in point-charge model (dipole/charges.h)
//   --dipole-library FILE     a user's surface, the C function of
//                             include/wexla/dipole_surface.h in a shared library
//   --transitions FILE        the transitions file (output/transitions_file.h);
//                             its ids are those of --states, written beside it
//                             (transitions_states_file) when --states is not given
//   --transitions-csv FILE    the transitions as CSV (output/transitions_csv.h)
//   --svg-absorption FILE     the absorption picture (output/absorption_svg.h)
//   --temperature T           K, above 0: intensities and Q(T)
//   --lower-limit CM1         the lower level at most this above the J = 0 ground
//   --wavenumber-range A-B    cm-1, 0 <= A < B
//   --intensity-min I         cm/molecule, above 0
// Refused by command_line_error (status 2, before any work), each naming the
// option and what was expected: a --dipole other than charges; both --dipole
// and --dipole-library; a malformed or empty range; any of these without --J
// (the lines join rotational levels) or with --J 0 alone (no line joins two
// J = 0 levels); an output without a surface, a surface without an output, a
// selection or --temperature without an output; --intensity-min or
// --svg-absorption without --temperature; --temperature for a molecule whose
// nuclear spin weights are not known (given by --masses).
// The library is loaded by transitions_request, before any output is opened
// (dipole/library.h refuses a file that cannot be loaded or lacks the
// function), and evaluated on the run's grid before the work
// (problem/transitions.h refuses an error code or a value that is not finite).
#include <optional>
#include <string>
#include <vector>

#include "common/option_table.h"
#include "problem/transitions.h"
#include "rovib/isotopologues.h"

namespace wexla::app3d {

struct LineOptions {
  bool charges = false;        // --dipole charges
  std::string dipole_library;  // --dipole-library FILE
  std::string transitions, transitions_csv, svg_absorption;
  std::optional<double> temperature, lower_limit_cm1, intensity_min;
  std::optional<double> wavenumber_min, wavenumber_max;  // --wavenumber-range A-B
  bool surface() const { return charges || !dipole_library.empty(); }
  bool any_output() const { return !transitions.empty() || !transitions_csv.empty() || !svg_absorption.empty(); }
};

// The table's entries of the options above, reading into `options`.
std::vector<Option> line_options(LineOptions& options);

// The relations checked once every option is read: `js` the J of --J (empty
// without it), `molecule` the run's.
void check_line_options(const LineOptions& options, const std::vector<int>& js, const rovib::Isotopologue& molecule);

// The stage's request: the surface (the library loaded here), the selection,
// the temperature. None when no surface is asked for.
std::optional<problem::TransitionsRequest> transitions_request(const LineOptions& options);

// The states file written beside --transitions FILE when --states is not
// given: FILE with its extension (the part after the last '.' of its last
// component) replaced by ".states", or ".states" appended when it has none.
std::string transitions_states_file(const std::string& transitions);

}  // namespace wexla::app3d
