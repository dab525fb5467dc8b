#pragma once
// The options of a run of the full spectrum, read from one table of options
// (option_table, common/option_table.h), from which --help is made too: the
// command line of wexla-3d, and the keywords of the Python module, which it
// turns into the same words (python/wexla/__init__.py).
//
// Options take their value as the next argument or after '=' (--nx 40,
// --nx=40); --svg-wavefunction N[=FILE] may repeat (a level named twice to
// one file is drawn once), any other option with a value is given once.
// Refused before any work, by io_error("command line", ...) (status 2) naming
// the option, the value and what was expected:
//   an unknown option or argument, a missing or malformed value, a value
//     given to a flag, an option given twice, --csv with --json;
//   a grid size below 2 or above its capacity (rovib/basis.h), --nr-primitive
//     below --nr, a radial range with r-min below 0 or r-max not above r-min;
//   a ceiling or a bound of 0 or below, a limit below 0;
//   a step cap or a level number below 1 or above 1000000, a thread count
//     below 1 or above 1024;
//   --svg-spectrum naming the file of a --svg-wavefunction, two
//     --svg-wavefunction of different levels naming one file, N= without a
//     file name;
//   the molecule's options of molecule_options.h;
//   --J: an empty list or item, an item that is not J or J1-J2, a J below 0
//     or above rovib::kMaxJ, a range going down, a J given twice; --nx above
//     the angular capacity of the largest J; --J with --check-convergence,
//     --svg-spectrum or --svg-wavefunction (not available with --J); --states
//     or --svg-ladders without --J;
//   --partition: an item that is not a temperature above 0 and at most
//     kMaxTemperature K, a temperature given twice, more than
//     kMaxTemperatures; --partition without --J, or for a molecule whose
//     nuclear spin weights are not known (given by --masses);
//     --partition-file without --partition.
//   the line list's options of line_options.h.
// What needs the surface or the machine (the grid holding the molecule, the
// memory, the output files by their identity) is checked next, before the
// work: grid_checks.h, memory_estimate.h, outputs.h.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app3d/line_options.h"
#include "app3d/molecule_options.h"
#include "common/option_reader.h"
#include "common/option_table.h"
#include "lanczos/solver.h"
#include "problem/run.h"
#include "rovib/basis.h"
#include "rovib/isotopologues.h"

namespace wexla::app3d {

// --svg-wavefunction N or N=FILE: level N drawn to FILE (by default
// wavefunction_file_name(N)).
struct WavefunctionPicture {
  int level = 0;
  std::string file;
  bool operator==(const WavefunctionPicture&) const = default;
};

// --help, --version, --csv and --json (StandardOptions), and the run's own.
struct Options : StandardOptions {
  rovib::BasisParameters basis;                                     // grid; hartree and bohr (nr: R1's points)
  rovib::Isotopologue molecule = *rovib::find_isotopologue("H2O");  // --isotopologue, --masses
  int nr2 = 0;                                                      // R2's points; basis.nr with equal end masses
  double limit_cm1 = 12000.0;                                       // report levels up to this above the lowest
  bool limit_default = false;                          // with --J and no --limit: problem/rotational_limit.h's limit
  std::optional<int> max_steps;                        // unset: the solver's cap
  std::optional<double> bound_max_cm1;                 // unset: the solver's default
  int threads = 0;                                     // 0: one per core the process may run on
  bool check_convergence = false;                      // the run repeated on enlarged grids (convergence.h)
  std::string save_states;                             // folder of the grid and vectors (save_states.h); empty: none
  std::string svg_spectrum;                            // empty: not written
  std::vector<WavefunctionPicture> svg_wavefunctions;  // in the order given, each (level, file) once
  // Rotational runs (rotation_run.h): --J LIST ("3", "0-7", "1,2,5"), the J
  // ascending, each once; empty without --J (the J = 0 run of the A1 and B2
  // blocks). --states FILE, --svg-ladders FILE: their outputs; empty: none.
  std::vector<int> rotation_j;
  std::string states_file;
  std::string svg_ladders;
  // --partition T1,T2,...: the temperatures (K) of the partition function,
  // ascending, each once; --partition-file FILE its file. Empty: none.
  std::vector<double> temperatures;
  std::string partition_file;
  // The line list of a rotational run (line_options.h).
  LineOptions lines;
};

// What reading the options fills: the options, the four standard ones'
// reader, whether the points were given (else they follow the limit), the
// molecule's choice; settled into the options once every option is read.
struct OptionReading {
  Options options;
  StandardOptionReader standard{options};
  bool nr_given = false, nx_given = false, limit_given = false;
  MoleculeChoice molecule;
};

// The table of the options (common/option_table.h), reading into `reading`:
// the reader (parse_options), --help and its test are made from it.
std::vector<Option> option_table(OptionReading& reading);

// The J of a --J list, ascending: items "J" or "J1-J2" (J1 < J2) separated
// by commas, 0 <= J <= rovib::kMaxJ, none twice; refused through
// command_line_error naming the item and what was expected.
std::vector<int> parse_j_list(std::string_view text);

// The temperatures of a --partition list, ascending: numbers above 0 and at
// most kMaxTemperature K separated by commas, none twice; refused through
// command_line_error naming the item and what was expected.
inline constexpr double kMaxTemperature = 100000.0;
inline constexpr std::size_t kMaxTemperatures = 100;
std::vector<double> parse_temperatures(const OptionReader& reader, std::string_view text);

// `args` are the arguments after the program name.
Options parse_options(std::span<const std::string_view> args);

// The file --svg-wavefunction N writes when it names none: "wavefunction-N.svg".
std::string wavefunction_file_name(int level);

// The text of --help: every option and every rule of the table.
std::string help_text();

// The options of the table as the Markdown of docs/wexla-3d.md: for each part
// of --help, in the table's order, its name in bold (with the manual that
// tells more) and a table of its options with their help
// (common/option_table.h's option_markdown). The manual holds it between
// kManualBegin and kManualEnd, and a test holds the manual to it;
// wexla3d-option-doc --update docs/wexla-3d.md writes it there.
std::string options_manual();
inline constexpr std::string_view kManualBegin =
    "<!-- The option tables below are made from wexla-3d's option table: "
    "build/wexla-3d/wexla3d-option-doc --update docs/wexla-3d.md -->";
inline constexpr std::string_view kManualEnd = "<!-- End of the option tables made from the option table. -->";

// --svg-wavefunction, which is drawn on the half grids of a molecule with
// equal end masses, refused (command_line_error, status 2) for a J = 0 run of
// a molecule without exchange symmetry.
void refuse_unavailable_outputs(const Options& options);

// `requested` (--threads) when above 0, else one per core the process may
// run on (its CPU affinity); the solver uses no more of them than the blocks'
// applies are worth.
int thread_count(int requested);

// The solver's tolerances as the program states them, cm-1 (the JSON's
// "solver" member prints these numbers): the residual bound of a converged
// level (the default of --bound-max), the distance within which copies are
// one level, and how far above the limit Ritz values are examined.
inline constexpr double kBoundMaxCm1 = 1e-3;
inline constexpr double kMergeTolCm1 = 1e-4;
inline constexpr double kMarginCm1 = 500.0;

// The solver's settings of the options (--limit, --max-steps, --bound-max)
// and the tolerances above. The solver works in hartree: each energy in cm-1
// is divided by kAutocm here, once; its copy rule decides on the values in
// cm-1 (rule_scale kAutocm), as wexla-levels' does on its report. The ways of
// sharing the work are the run's.
lanczos::Settings solver_settings(const Options& options);

// The run the options ask for (problem/run.h): the molecule, its grid and
// the J, the limit, the solver's settings, the threads, the convergence
// check, the notes on a grid its defaults were not checked for, the line
// list (a --dipole-library loaded here: line_options.h).
problem::Request run_request(const Options& options);

}  // namespace wexla::app3d
