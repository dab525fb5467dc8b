/*
 * Declares the command-line options of the line list, checks how they combine and turns them into
 * the request for the transitions. The callbacks set up by line_options fill a LineOptions one
 * value at a time and refuse what is wrong in a single value. check_line_options judges the
 * combinations, so it has to run after the last option is read, and transitions_request relies on
 * its refusals.
 */
#include "wexla-3d/line_options.h"

#include <cmath>
#include <memory>
#include <string>

#include "common/excerpt.h"
#include "common/option_reader.h"
#include "dipole/charges.h"
#include "dipole/library.h"

namespace wexla::app3d {

namespace {

using R = const OptionReader&;
using V = const OptionValue&;

// --wavenumber-range A-B: two finite numbers, 0 <= A < B.
void read_range(LineOptions& o, R r, std::string_view text) {
  // Ends each refusal below, so that they all show the same expected form.
  const std::string expected = ", expected A-B in cm-1 with 0 <= A < B (--wavenumber-range 0-1000)";
  // The '-' that separates: the first one after the first character (A may
  // carry an exponent, 1e-3-10: the '-' after an 'e' belongs to it).
  std::size_t dash = std::string_view::npos;
  // Starting at 1 keeps a leading minus with A: -5-10 splits into -5 and 10 and is then refused
  // for A below 0, not for a missing separator.
  for (std::size_t i = 1; i < text.size(); ++i) {
    if (text[i] == '-' && text[i - 1] != 'e' && text[i - 1] != 'E') {
      dash = i;
      break;
    }
  }
  // This call must not return: the position npos would go into the substr calls below.
  if (dash == std::string_view::npos) command_line_error("--wavenumber-range " + excerpt(text) + expected);
  const double a = r.real(text.substr(0, dash)), b = r.real(text.substr(dash + 1));
  if (a < 0) command_line_error("--wavenumber-range " + excerpt(text) + ": A is below 0" + expected);
  // Written as a negation so that a NaN on either side is refused too, along with equal ends such
  // as 500-500 and reversed ones such as 900-100.
  if (!(b > a)) command_line_error("--wavenumber-range " + excerpt(text) + ": the range is empty" + expected);
  // The two ends are set together, which lets check_line_options test wavenumber_min alone to know
  // whether the range was given.
  o.wavenumber_min = a;
  o.wavenumber_max = b;
}

}  // namespace

// The callbacks hold a reference to `o`, so it must outlive the returned options and stay in place
// while the command line is read.
std::vector<Option> line_options(LineOptions& o) {
  std::vector<Option> t;
  t.push_back(Option("--dipole")
                  .text("NAME")
                  .help("with --J: the line list's dipole surface; \"charges\",\n"
                        "the built-in model: +q on each hydrogen, -2q on the\n"
                        "oxygen, |mu| = 1.8546 D at the surface's minimum (a\n"
                        "model: right for the pure rotational band, not for\n"
                        "vibrational band intensities)")
                  .section("Line list")
                  .reads([&o](R, V v) {
                    // One name is accepted, so a flag is enough to store the choice; a misspelt
                    // name is refused here, while the option is being read.
                    if (v.text != "charges") {
                      command_line_error("--dipole: " + excerpt(v.text) +
                                         ", expected charges (the built-in point-charge model; a surface of "
                                         "your own through --dipole-library FILE)");
                    }
                    o.charges = true;
                  }));
  t.push_back(Option("--dipole-library")
                  .path("FILE")
                  .help("with --J: a dipole surface of your own, a shared\n"
                        "library with the C function wexla_dipole_surface of\n"
                        "include/wexla/dipole_surface.h (docs/linelist.md); a\n"
                        "file that cannot be loaded, lacks the function, returns\n"
                        "an error code or a value that is not finite on the\n"
                        "run's grid is refused before the work")
                  .section("Line list")
                  .reads([&o](R, V v) { o.dipole_library = std::string(v.text); }));
  // For this and the other file options an empty string stands for "not given"; the checks and
  // transitions_request test just that.
  t.push_back(Option("--transitions")
                  .path("FILE")
                  .help("the transitions file: upper id, lower id (the ids of\n"
                        "--states, written beside FILE with the extension\n"
                        ".states when --states is not given), A (s^-1, %10.4e),\n"
                        "wavenumber (cm-1, %15.6f), sorted by wavenumber")
                  .section("Line list")
                  .reads([&o](R, V v) { o.transitions = std::string(v.text); }));
  t.push_back(Option("--transitions-csv")
                  .path("FILE")
                  .help("the transitions as CSV, the header\n"
                        "upper_id,lower_id,J_up,parity_up,symmetry_up,spin_up,\n"
                        "v1_up,v2_up,v3_up,Ka_up,Kc_up,E_up_cm1,J_lo,parity_lo,\n"
                        "symmetry_lo,spin_lo,v1_lo,v2_lo,v3_lo,Ka_lo,Kc_lo,\n"
                        "E_lo_cm1,wavenumber_cm1,S_D2,A_s1,\n"
                        "intensity_cm_per_molecule (empty without --temperature)")
                  .section("Line list")
                  .reads([&o](R, V v) { o.transitions_csv = std::string(v.text); }));
  t.push_back(Option("--svg-absorption")
                  .path("FILE")
                  .help("with --temperature: the stick spectrum, intensity (log)\n"
                        "against wavenumber, the bands coloured and labelled")
                  .section("Line list")
                  .reads([&o](R, V v) { o.svg_absorption = std::string(v.text); }));
  t.push_back(Option("--temperature")
                  .real("T", ValueRange::above(0), "a temperature above {lo} K")
                  .help("K, > {lo}: the intensities (cm/molecule of the\n"
                        "isotopologue) with Q(T) from the run's own levels, a\n"
                        "warning when the run's J and limit cannot converge it")
                  .section("Line list")
                  .reads([&o](R, V v) { o.temperature = v.real; }));
  // Zero is a valid value here, unlike for --temperature, so whether the option was given has to
  // be read from the optional and not from its number.
  t.push_back(Option("--lower-limit")
                  .real("CM1", ValueRange::at_least(0), "an energy of at least {lo} cm-1")
                  .help("only lines whose lower level lies at most this above\n"
                        "the J = 0 ground, cm-1 (the upper: --limit)")
                  .section("Line list")
                  .reads([&o](R, V v) { o.lower_limit_cm1 = v.real; }));
  // The one option here whose callback uses the reader: its text holds two numbers, which
  // read_range converts itself.
  t.push_back(Option("--wavenumber-range")
                  .text("A-B")
                  .help("only lines with A <= wavenumber <= B, cm-1, 0 <= A < B")
                  .section("Line list")
                  .reads([&o](R r, V v) { read_range(o, r, v.text); }));
  t.push_back(Option("--intensity-min")
                  .real("I", ValueRange::above(0), "an intensity above {lo} cm/molecule")
                  .help("with --temperature: only lines of at least this\n"
                        "intensity, cm/molecule")
                  .section("Line list")
                  .reads([&o](R, V v) { o.intensity_min = v.real; }));
  return t;
}

// Refuses combinations that cannot give a line list, each with the option to add or drop. The
// order matters: the need for --J comes first, then the surface, the output and last what depends
// on the temperature.
void check_line_options(const LineOptions& o, const std::vector<int>& js, const rovib::Isotopologue& molecule) {
  // The first option given in this fixed order, not in that of the command line, to be named in
  // the messages: --lower-limit 100 --temperature 300 without --J complains about --temperature.
  // Null means that no line option was given and there is nothing to check. A new line option
  // needs an arm here, or given alone it would pass unchecked.
  const char* first = o.charges                    ? "--dipole"
                      : !o.dipole_library.empty()  ? "--dipole-library"
                      : !o.transitions.empty()     ? "--transitions"
                      : !o.transitions_csv.empty() ? "--transitions-csv"
                      : !o.svg_absorption.empty()  ? "--svg-absorption"
                      : o.temperature              ? "--temperature"
                      : o.lower_limit_cm1          ? "--lower-limit"
                      : o.wavenumber_min           ? "--wavenumber-range"
                      : o.intensity_min            ? "--intensity-min"
                                                   : nullptr;
  if (first == nullptr) return;
  const std::string name(first);
  if (js.empty()) command_line_error(name + " needs --J: the lines join rotational levels (--J 0-2, say)");
  // Just the lone J = 0 is refused: 0 with 1 passes, and so does a single J above 0.
  if (js.size() == 1 && js[0] == 0) {
    command_line_error(name + " with --J 0: no line joins two J = 0 levels (list a J above 0 too)");
  }
  if (o.charges && !o.dipole_library.empty()) {
    command_line_error("--dipole and --dipole-library both name a dipole surface: expected one");
  }
  // Tested before the missing output, so that an output without a surface is told what it lacks.
  // Past the next two checks both a surface and an output are there.
  if (o.any_output() && !o.surface()) {
    // The last arm is taken without a test, so a further kind of output would need its own arm to
    // be named correctly.
    const char* out = !o.transitions.empty()       ? "--transitions"
                      : !o.transitions_csv.empty() ? "--transitions-csv"
                                                   : "--svg-absorption";
    command_line_error(std::string(out) + " needs a dipole surface: --dipole charges or --dipole-library FILE");
  }
  if (!o.any_output()) {
    command_line_error(name +
                       " needs an output of the line list: --transitions, --transitions-csv or "
                       "--svg-absorption");
  }
  if (o.intensity_min && !o.temperature) {
    command_line_error("--intensity-min needs --temperature: intensities are at a temperature");
  }
  if (!o.svg_absorption.empty() && !o.temperature) {
    command_line_error("--svg-absorption needs --temperature: it draws intensities");
  }
  // A weight of 0 marks spin weights that are not known. Without --temperature such a molecule
  // passes, since the weights are asked for just for the intensities.
  if (o.temperature && molecule.weight_even == 0) {
    command_line_error("--temperature: the nuclear spin weights of " + molecule.name +
                       " are not known (a molecule given by --masses), and the intensities need them; name the "
                       "molecule with --isotopologue");
  }
}

// Gives nothing when no dipole surface was chosen, which is how a run without a line list comes
// out. With both surfaces set the charges would win silently; check_line_options refuses that case
// beforehand.
std::optional<problem::TransitionsRequest> transitions_request(const LineOptions& o) {
  if (!o.surface()) return std::nullopt;
  problem::TransitionsRequest r;
  if (o.charges) {
    r.surface = std::make_shared<dipole::Charges>();
  } else {
    r.surface = std::make_shared<dipole::Library>(o.dipole_library);
  }
  // The optionals are tested for presence, so a lower limit of 0 is passed on as a real limit. A
  // bound that was not given leaves the selection's own initial value in place.
  if (o.lower_limit_cm1) r.selection.lower_limit = *o.lower_limit_cm1;
  if (o.wavenumber_min) r.selection.wavenumber_min = *o.wavenumber_min;
  if (o.wavenumber_max) r.selection.wavenumber_max = *o.wavenumber_max;
  r.temperature = o.temperature;
  r.intensity_min = o.intensity_min;
  return r;
}

std::string transitions_states_file(const std::string& transitions) {
  const std::size_t slash = transitions.find_last_of('/');
  const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
  // The search covers the whole path, so the dot may sit in a directory name. In runs.d/lines it
  // is at 4 while the file name starts at 7; the comparison with `start` then leads to
  // runs.d/lines.states instead of cutting the path at runs.
  const std::size_t dot = transitions.find_last_of('.');
  // A leading dot names a hidden file, not an extension.
  if (dot == std::string::npos || dot <= start) return transitions + ".states";
  return transitions.substr(0, dot) + ".states";
}

}  // namespace wexla::app3d
