/*
 * Turns the command line into a finished set of options, and that set into the solver's settings
 * and the request that a run is started from. A table of entries drives it: each entry carries its
 * range, its help text and a small reader that writes into one shared reading, so parsing, the
 * help page and the manual all come from the same source. Values are read first, in whatever order
 * they were typed; defaults that depend on the molecule, on J or on the energy limit are filled in
 * next, and relations between options are checked last. The table's readers hold references into
 * that reading, so it has to stay in place for as long as the table is used.
 */
#include "app3d/options.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <utility>

#include "app3d/molecule_options.h"
#include "common/excerpt.h"
#include "common/option_reader.h"
#include "output/format_string.h"
#include "parallel/cores.h"
#include "potential/constants.h"
#include "problem/default_grid.h"
#include "problem/rotational_limit.h"
#include "rovib/angular_blocks.h"
#include "rovib/well.h"

namespace wexla::app3d {

using output::format;

namespace {

// Threads beyond any machine this runs on; a larger count is a typing error.
constexpr int kMaxThreads = 1024;
// Lanczos steps per block; a larger cap is a typing error.
constexpr int kMaxStepsCap = 1000000;
// Level numbers of --svg-wavefunction; a larger one is a typing error.
constexpr int kMaxLevel = 1000000;
// The column of the options' help in --help.
constexpr int kHelpColumn = 23;

// A level number of --svg-wavefunction N[=FILE].
int int_in(const OptionReader& r, std::string_view text, int lo, int hi, const char* what) {
  const int v = r.integer(text);
  // Both ends are allowed: with 1 to 1000000, the values 1 and 1000000 pass while 0 and 1000001
  // are refused. Here and in the checks below, the code after a refusal relies on
  // command_line_error not returning; otherwise a bad value would be handed on.
  if (v < lo || v > hi) {
    command_line_error(std::string(r.name()) + ": " + excerpt(text) + ", expected " + what + " from " +
                       std::to_string(lo) + " to " + std::to_string(hi));
  }
  return v;
}

// Formats with %g, so a message shows 1.33 where std::to_string would show 1.330000. At most six
// significant digits are kept (0.1234567 becomes 0.123457), which suits messages but not a value
// that is to be read back exactly. The buffer is far longer than anything %g produces.
std::string number_text(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

// Used both by refuse_unavailable_outputs and by run_request, so the problem whose kind is tested
// is the same one that is run. It needs the molecule, basis and nr2 in their final form, as
// parse_options leaves them.
problem::Definition definition_of(const Options& o) { return {o.molecule, {o.basis, o.nr2}, o.rotation_j}; }

// Relations between options, checked once every option is read.
void check_grid(const rovib::BasisParameters& b) {
  // Equal counts pass: 20 optimized points from 20 sine points are allowed. The check runs after
  // the defaults are filled in, so the --nr in the message may be a default that the user did not
  // type. It covers the R1 grid only; parse_options compares nr2 itself.
  if (b.nr_primitive < b.nr) {
    command_line_error("--nr-primitive " + std::to_string(b.nr_primitive) + " is below --nr " + std::to_string(b.nr) +
                       ": the optimized points are contracted from at least as many sine points");
  }
  // Zero itself is a valid lower end; only values below it are refused.
  if (b.r_min < 0) command_line_error("--r-min " + number_text(b.r_min) + ": a Radau distance is at least 0 bohr");
  // Written as a negation because every ordered comparison with a NaN is false: a NaN at either
  // end is refused here, although the test of r_min above lets it through. Equal ends are refused
  // as well, since 2 to 2 holds no range.
  if (!(b.r_max > b.r_min)) {
    command_line_error("the radial range --r-min " + number_text(b.r_min) + " to --r-max " + number_text(b.r_max) +
                       " bohr is empty: expected r-max above r-min");
  }
}

// The J of one item of a --J list: digits only, at most kMaxJ.
int j_of(std::string_view item, std::string_view list) {
  const std::string expected = "expected J from 0 to " + std::to_string(rovib::kMaxJ) +
                               " or a range J1-J2, separated by commas (--J 3, --J 0-7, --J 1,2,5)";
  // Empty items come from "1,,2", from a trailing comma, and from a range with its upper end left
  // out: "3-" reaches this function as "3" and then as an empty string. The test has to come
  // first, because an empty string holds no non-digit and would pass the next one.
  if (item.empty()) command_line_error("--J " + excerpt(list) + ": an empty item, " + expected);
  // Three digits at most keep the value at 999 or below, so the conversion that follows cannot
  // overflow, and the digit test rules out signs and blanks. Leading zeros fit within the length:
  // "007" is read as 7, "0007" is refused. The second half of "1-2-3", which is "2-3", is stopped
  // here by its dash.
  if (item.size() > 3 || item.find_first_not_of("0123456789") != std::string_view::npos) {
    command_line_error("--J " + excerpt(list) + ": " + excerpt(item) + " is not a J, " + expected);
  }
  // std::stoi cannot throw here: the item is known to hold one to three digits and nothing else.
  // The copy is needed because std::stoi takes a std::string, not a view.
  const int j = std::stoi(std::string(item));
  if (j > rovib::kMaxJ) {
    command_line_error("--J " + excerpt(list) + ": J = " + std::to_string(j) + " is above " +
                       std::to_string(rovib::kMaxJ) + ", the largest J of the angular blocks");
  }
  return j;
}

// Options that the rotational run does not offer, and those it alone has.
void check_rotation(const Options& o) {
  // Stands before the split on --J because it holds for both kinds of run: a file for Q is
  // pointless without temperatures, whether or not rotational levels are asked for.
  if (!o.partition_file.empty() && o.temperatures.empty()) {
    command_line_error("--partition-file needs --partition: it writes Q at the temperatures of --partition");
  }
  // An empty list means that --J was not given, since parse_j_list refuses an empty one. In that
  // case the outputs that need rotational levels are refused and the function is done; everything
  // after this block may count on at least one J.
  if (o.rotation_j.empty()) {
    if (!o.states_file.empty()) command_line_error("--states needs --J: it lists rotational levels");
    if (!o.svg_ladders.empty()) command_line_error("--svg-ladders needs --J: it draws rotational levels");
    if (!o.temperatures.empty()) {
      command_line_error("--partition needs --J: Q sums the rovibrational levels of every J from 0 (--J 0-N)");
    }
    return;
  }
  // Comes after the test for --J, so a run lacking both a J list and known weights hears about --J
  // first. Without --partition, unknown weights are no obstacle and the run goes on.
  if (!o.temperatures.empty() && !rovib::spin_statistics(o.molecule).known()) {
    command_line_error(
        "--partition: the nuclear spin weights of masses given by --masses are not known, and Q "
        "depends on them; expected a named molecule (--isotopologue)");
  }
  // Picks the first conflicting option in this order and names only that one: with both
  // --check-convergence and --svg-spectrum given, the message speaks of --check-convergence. A
  // null pointer means there is no conflict.
  const char* unavailable = o.check_convergence            ? "--check-convergence"
                            : !o.svg_spectrum.empty()      ? "--svg-spectrum"
                            : !o.svg_wavefunctions.empty() ? "--svg-wavefunction"
                                                           : nullptr;
  if (unavailable) command_line_error(std::string(unavailable) + " is not available with --J");
  // The list is sorted by parse_j_list, so its last entry is the largest J. That J allows the
  // fewest angular points, by the help text 121 - J, so passing here covers the smaller ones too:
  // for --J 0-20 the bound is that of J = 20, 101 points. The count tested may be a default, since
  // parse_options fills in nx before it calls this.
  const int top = o.rotation_j.back();
  if (o.basis.nx > rovib::max_angular_points(top)) {
    command_line_error("--nx " + std::to_string(o.basis.nx) + " is above " +
                       std::to_string(rovib::max_angular_points(top)) +
                       ", the most angular points of J = " + std::to_string(top) + " (degrees up to 120)");
  }
}

}  // namespace

// Returns the temperatures in ascending order, with no value twice and at least one of them. Any
// bad item ends the program with the whole list quoted in the message, so the user can see where
// the item stood.
std::vector<double> parse_temperatures(const OptionReader& r, std::string_view text) {
  const std::string expected = format(
      "expected temperatures above 0 and at most %g K separated by commas (--partition "
      "296, --partition 100,296,1000)",
      kMaxTemperature);
  std::vector<double> temperatures;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = text.find(',', start);
    // Without a further comma the item runs to the end of the text, for which substr takes npos as
    // its length. For "100,296" the first item is characters 0 to 2, then start becomes 4 and the
    // rest is taken.
    const std::string_view item = text.substr(start, comma == std::string_view::npos ? text.npos : comma - start);
    if (item.empty()) command_line_error("--partition " + excerpt(text) + ": an empty item, " + expected);
    const double t = r.real(item);
    // The negated form also refuses a NaN, which would slip through a test for "at or below 0, or
    // above the maximum". The maximum itself is allowed, zero is not, since T stands in a
    // denominator of the Boltzmann factor.
    if (!(t > 0 && t <= kMaxTemperature)) {
      command_line_error("--partition " + excerpt(text) + ": " + excerpt(item) + " K, " + expected);
    }
    // Compares the parsed numbers, not their spelling, so "296,296.0" counts as a repeat. Scanning
    // the whole list for each item stays cheap because its length is capped just below.
    for (const double seen : temperatures) {
      if (seen == t) command_line_error("--partition " + excerpt(text) + ": " + excerpt(item) + " K is given twice");
    }
    temperatures.push_back(t);
    // Tested after the value is added, so a list of exactly kMaxTemperatures passes and one more
    // is refused. Being inside the loop, it stops an overlong list at the first surplus item.
    if (temperatures.size() > kMaxTemperatures) {
      command_line_error("--partition " + excerpt(text) + ": more than " + std::to_string(kMaxTemperatures) +
                         " temperatures");
    }
    if (comma == std::string_view::npos) break;
    // After a trailing comma, start equals the length of the text. Both find and substr accept
    // that position, so the next round sees an empty item and refuses it; the comma is not
    // silently ignored.
    start = comma + 1;
  }
  std::sort(temperatures.begin(), temperatures.end());
  return temperatures;
}

// Expands single values and ranges into one ascending list without repeats: "5,0-2" collects 5, 0,
// 1, 2 and returns 0, 1, 2, 5. Other code relies on this order, check_rotation for one, which
// takes the last entry as the largest J.
std::vector<int> parse_j_list(std::string_view text) {
  // The loop would refuse an empty text too, as an empty item; this test only gives it a message
  // of its own.
  if (text.empty()) command_line_error("--J: an empty list, expected J from 0 to " + std::to_string(rovib::kMaxJ));
  std::vector<int> js;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = text.find(',', start);
    const std::string_view item = text.substr(start, comma == std::string_view::npos ? text.npos : comma - start);
    // Only the first dash splits the item. A second one ends up in the upper end, where j_of
    // refuses it as not being a number.
    const std::size_t dash = item.find('-');
    int lo, hi;
    if (dash == std::string_view::npos) {
      lo = hi = j_of(item, text);
    } else {
      // A leading '-' is a negative J, not a range.
      if (dash == 0) {
        command_line_error("--J " + excerpt(text) + ": " + excerpt(item) + " is negative, expected J from 0 to " +
                           std::to_string(rovib::kMaxJ));
      }
      // Each end passes through j_of, so both are at most kMaxJ before the range is expanded. A
      // text such as "0-999" is therefore refused before it can fill the list.
      lo = j_of(item.substr(0, dash), text);
      hi = j_of(item.substr(dash + 1), text);
      // A range needs two different ends: "3-3" is refused like "5-2", and a single J is written
      // as "3".
      if (hi <= lo) {
        command_line_error("--J " + excerpt(text) + ": the range " + excerpt(item) +
                           " does not go up, expected J1-J2 with J1 < J2");
      }
    }
    for (int j = lo; j <= hi; ++j) {
      // Repeats are looked for one J at a time, so overlaps between items are caught as well: in
      // "0-3,2" the message names J = 2. The check has to stay ahead of the push, or each J would
      // find itself.
      for (const int seen : js) {
        if (seen == j) command_line_error("--J " + excerpt(text) + ": J = " + std::to_string(j) + " is given twice");
      }
      js.push_back(j);
    }
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  std::sort(js.begin(), js.end());
  return js;
}

// Tests the kind of the problem, which depends on the final molecule and J list, so it belongs
// after parse_options; parse_options does not call it. Wavefunction pictures together with --J do
// not get this far, because check_rotation has refused them.
void refuse_unavailable_outputs(const Options& o) {
  if (problem::kind_of(definition_of(o)) != problem::Kind::full_grid) return;
  if (o.svg_wavefunctions.empty()) return;
  command_line_error("--svg-wavefunction is for a molecule with equal end masses; " + o.molecule.name +
                     " is solved on the full R1 x R2 grid, which it does not read");
}

// Zero or a negative count stands for no request and gives one thread per available core. The
// option itself accepts only 1 and above, so a user cannot type the value that means automatic.
int thread_count(int requested) { return requested > 0 ? requested : parallel::available_cores(); }

// Starts from the solver's own defaults and replaces only what the options decide. Energies are
// held in cm-1 on the command line and in hartree by the solver, hence the division by kAutocm: a
// limit of 12000 cm-1 becomes about 0.0547 hartree. An energy setting added here needs the same
// division.
lanczos::Settings solver_settings(const Options& o) {
  lanczos::Settings settings;
  settings.limit = o.limit_cm1 / kAutocm;
  // Left alone when --max-steps is not given, so the solver's default applies. The help text
  // prints that same default from a fresh lanczos::Settings, which keeps the two in step.
  if (o.max_steps) settings.max_steps = *o.max_steps;
  settings.bound_max = o.bound_max_cm1.value_or(kBoundMaxCm1) / kAutocm;
  settings.merge_tol = kMergeTolCm1 / kAutocm;
  settings.margin = kMarginCm1 / kAutocm;
  // The conversion factor itself, not an energy, so unlike the settings above it is not divided.
  settings.rule_scale = kAutocm;
  return settings;
}

// Collects what a run needs into one request. It expects options that parse_options has finished:
// nr2, nx and the limit are copied as they stand, and a default not yet filled in would be taken
// for the user's choice.
problem::Request run_request(const Options& o) {
  problem::Request r;
  r.problem = definition_of(o);
  r.limit_cm1 = o.limit_cm1;
  r.limit_default = o.limit_default;
  r.temperatures = o.temperatures;
  r.settings = solver_settings(o);
  // Passed on as an optional beside the settings, which already contain the cap. The settings hold
  // a plain number, from which a typed cap could not be told apart from the solver's default.
  r.max_steps = o.max_steps;
  r.threads = thread_count(o.threads);
  r.check_convergence = o.check_convergence;
  // The pictures of a J = 0 run read the vectors after the solve; the saved
  // states take each block's as the run hands it over.
  r.keep_vectors = !o.svg_wavefunctions.empty();
  // Reads r.problem.grid, so it has to come after r.problem is set at the top; any earlier, and
  // the notes would describe an empty definition instead of the grid of this run.
  r.grid_notes = problem::molecule_grid_notes(o.molecule, r.problem.grid, o.limit_cm1);
  r.transitions = transitions_request(o.lines);
  return r;
}

// The level number is part of the name, so two levels without a file of their own cannot collide:
// level 3 goes to wavefunction-3.svg.
std::string wavefunction_file_name(int level) { return "wavefunction-" + std::to_string(level) + ".svg"; }

namespace {

using R = const OptionReader&;
using V = const OptionValue&;

// --svg-wavefunction N or N=FILE: the level before the first '=', the file
// after it; a level to one file once, one file for one level.
void take_picture(Options& o, R r, V v) {
  const std::string_view text = v.text;
  // Only the first '=' separates, so a file name may contain further ones: "2=a=b.svg" is level 2
  // written to "a=b.svg".
  const std::size_t eq = text.find('=');
  WavefunctionPicture p;
  // Without an '=' the position is npos and substr returns the whole text, so one call covers both
  // forms. Levels are counted from 1.
  p.level = int_in(r, text.substr(0, eq), 1, kMaxLevel, "a level number");
  if (eq == std::string_view::npos) {
    p.file = wavefunction_file_name(p.level);
  } else {
    p.file = std::string(text.substr(eq + 1));
    if (p.file.empty()) {
      command_line_error("--svg-wavefunction " + excerpt(text) + ": expected a file name after '=' (N=FILE)");
    }
  }
  bool seen = false;
  // Compares the new picture with each one taken so far. The same file for another level is an
  // error, and default names count too: "3" followed by "5=wavefunction-3.svg" is refused. An
  // exact repeat is dropped without complaint, while one level written to two different files
  // gives two pictures.
  for (const WavefunctionPicture& q : o.svg_wavefunctions) {
    if (q.file == p.file && q.level != p.level) {
      command_line_error("--svg-wavefunction " + std::to_string(q.level) + " and " + std::to_string(p.level) +
                         " both write " + excerpt(p.file) + ": expected one file per level");
    }
    seen = seen || q == p;
  }
  if (!seen) o.svg_wavefunctions.push_back(p);
}

// Takes its source by value and moves the entries out of it, so a temporary list is passed on
// without copying its help texts. The order is kept, and with it the order in which options are
// listed.
void append(std::vector<Option>& to, std::vector<Option> from) {
  for (Option& option : from) to.push_back(std::move(option));
}

// The readers capture o and g by reference and run later, when the arguments are read; both must
// still be alive then. Grid sizes also set a flag in g, because their defaults depend on the limit
// and the molecule, which are not known while a single option is being read.
std::vector<Option> grid_options(Options& o, OptionReading& g) {
  // A default-constructed basis supplies the default numbers shown in the help, so changing a
  // default there changes the text as well.
  const rovib::BasisParameters d;
  std::vector<Option> t;
  t.push_back(Option("--nr")
                  .integer("N", ValueRange::between(2, rovib::kMaxRadial), "a radial grid size from {lo} to {hi}")
                  .help("optimized radial points of R1 and of R2, {lo}..{hi}\n"
                        "(default " +
                        std::to_string(d.nr) +
                        " up to 16000 cm-1); one grid for both\n"
                        "distances with equal end masses, each its own with\n"
                        "unequal ones (--nr1, --nr2 set them apart)")
                  .section("Grid")
                  .reads([&o, &g](R, V v) {
                    // The flag is needed besides the value: a typed --nr equal to the default must
                    // still win over the grid rule in parse_options, and the number alone would
                    // not show that it was typed.
                    o.basis.nr = v.integer;
                    g.nr_given = true;
                  }));
  // The range here starts at 2 whatever --nr is. That the count must not fall below --nr is
  // checked in check_grid, once both are known, because the two options may come in either order.
  t.push_back(
      Option("--nr-primitive")
          .integer("N", ValueRange::between(2, rovib::kMaxRadialPrimitive), "a primitive grid size from {lo} to {hi}")
          .help("sine points they are contracted from, nr..{hi}\n"
                "(default " +
                std::to_string(d.nr_primitive) + ")")
          .section("Grid")
          .reads([&o](R, V v) { o.basis.nr_primitive = v.integer; }));
  // No range is attached to either end of the radial interval, since what is allowed for one
  // depends on the other. Their order and the sign of the lower end are tested together in
  // check_grid.
  t.push_back(Option("--r-min")
                  .real("R")
                  .help(format("the radial range of the sine grid, bohr, from r-min\n"
                               "to r-max, 0 <= r-min < r-max <= %g (default %g to\n"
                               "%g). The surface is meant for distances up to %g\n"
                               "bohr (a stretched bond is at its dissociation\n"
                               "plateau there; beyond 8 bohr the fit falls again,\n"
                               "which no molecule does). The range must hold the\n"
                               "ground level: reach 0.2 bohr beyond its classical\n"
                               "turning points along one O-H stretch (water's\n"
                               "1.539 and 2.100 bohr, so r-min <= 1.33 and\n"
                               "r-max >= 2.30)",
                               rovib::kMaxMeantDistance, d.r_min, d.r_max, rovib::kMaxMeantDistance))
                  .section("Grid")
                  .reads([&o](R, V v) { o.basis.r_min = v.real; }));
  t.push_back(Option("--r-max").real("R").help("the upper end of that range").section("Grid").reads([&o](R, V v) {
    o.basis.r_max = v.real;
  }));
  // As with --nr, a flag records that the value was typed; without it parse_options replaces nx by
  // the grid rule's value.
  t.push_back(Option("--nx")
                  .integer("N", ValueRange::between(2, rovib::kMaxAngular), "an angular grid size from {lo} to {hi}")
                  .help("angular points (Gauss-Legendre in x = cos of the\n"
                        "Radau angle; per projection k with --J), {lo}..{hi}\n"
                        "(default " +
                        std::to_string(d.nx) + " up to 16000 cm-1)")
                  .section("Grid")
                  .reads([&o, &g](R, V v) {
                    o.basis.nx = v.integer;
                    g.nx_given = true;
                  }));
  t.push_back(Option("--ceiling")
                  .real("E", ValueRange::above(0), "a cap above {lo} hartree")
                  .help(format("cap of the potential, hartree (default %g); the\n"
                               "molecule's lowest level (water's 4634.8 cm-1 above\n"
                               "the minimum) plus --limit must lie below it",
                               d.ceiling))
                  .section("Grid")
                  .reads([&o](R, V v) { o.basis.ceiling = v.real; }));
  return t;
}

// "--J 0 2000, --J 0-7 2600, --J 20 6200": the default limits of water's
// rotational runs, for --help (the J the angular blocks allow).
std::string water_limits() {
  // The pointer is used without a test, so the table of isotopologues must keep an entry named
  // exactly "H2O".
  const rovib::Isotopologue& water = *rovib::find_isotopologue("H2O");
  std::string text;
  for (const auto& [lo, hi] : {std::pair{0, 0}, std::pair{0, 7}, std::pair{20, 20}}) {
    // A range reaching beyond kMaxJ is left out, so the help does not advertise a --J that the
    // parser would refuse. Lowering kMaxJ below 20 drops the last example by itself.
    if (hi > rovib::kMaxJ) continue;
    // The default limit is worked out from a list of J, so the pair 0 to 7 is written out in full
    // as 0, 1, ..., 7, the same list that "--J 0-7" gives. The numbers in the help thus come from
    // the function parse_options calls.
    std::vector<int> js;
    for (int j = lo; j <= hi; ++j) js.push_back(j);
    text += format("%s--J %s %g", text.empty() ? "" : ", ", problem::j_list_text(js).c_str(),
                   problem::default_rotational_limit_cm1(water, js));
  }
  return text;
}

std::vector<Option> run_options(Options& o, OptionReading& g) {
  std::vector<Option> t;
  // Zero is allowed and asks for the lowest energy alone. The flag matters with --J: parse_options
  // works out a limit from the J list only if none was typed, and a typed 12000 has to count as
  // typed.
  t.push_back(Option("--limit")
                  .real("CM1", ValueRange::at_least(0), "an energy of at least {lo} cm-1")
                  .help("report levels up to this energy above the lowest (with\n"
                        "--J the J = 0 ground level), cm-1, >= {lo}. Default\n"
                        "12000; with --J the rigid rotor's lowest level of the\n"
                        "largest J (the molecule's equilibrium geometry and\n"
                        "masses) plus 1.25 quanta of its bend, rounded up to\n"
                        "100 cm-1: the ground state's levels there and the\n"
                        "bend's first, more at each lower J (water:\n" +
                        water_limits() + "; docs/rotation.md)")
                  .section("Run")
                  .reads([&o, &g](R, V v) {
                    o.limit_cm1 = v.real;
                    g.limit_given = true;
                  }));
  t.push_back(Option("--max-steps")
                  .integer("N", ValueRange::between(1, kMaxStepsCap), "a number of Lanczos steps from {lo} to {hi}")
                  .help("cap on the Lanczos steps of each block (default: the\n"
                        "solver's, " +
                        std::to_string(lanczos::Settings().max_steps) +
                        "); a block that reaches it before its\n"
                        "levels are complete is named on the error stream with\n"
                        "how many levels may be missing, and the run ends with\n"
                        "exit status 3 after its output")
                  .section("Run")
                  .reads([&o](R, V v) { o.max_steps = v.integer; }));
  // The bound must be strictly positive, unlike --limit, which accepts 0. It is kept as an
  // optional in cm-1; solver_settings supplies the default and converts it.
  t.push_back(Option("--bound-max")
                  .real("CM1", ValueRange::above(0), "a bound above {lo} cm-1")
                  .help(format("residual bound below which a level counts as converged,\n"
                               "cm-1, > {lo} (default %g)",
                               kBoundMaxCm1))
                  .section("Run")
                  .reads([&o](R, V v) { o.bound_max_cm1 = v.real; }));
  t.push_back(Option("--threads")
                  .integer("N", ValueRange::between(1, kMaxThreads), "a thread count from {lo} to {hi}")
                  .help("threads of the run, {lo}..{hi}; the numbers are the same to\n"
                        "the last bit for any N. From N = 2 the blocks run at\n"
                        "the same time: block 0 (whose limit the others' last\n"
                        "checks wait for) on a double share, each block with\n"
                        "a thread for its checks from a share of two on, the\n"
                        "rest for its Hamiltonian action, at most one per 1e6\n"
                        "flops of the action (about 2 nr^3 nx + nr^2 nx^2 for\n"
                        "a J = 0 block of the half grids); threads a block\n"
                        "cannot use go to the others. Default: one per core\n"
                        "the process may run on (its CPU affinity)")
                  .section("Run")
                  .reads([&o](R, V v) { o.threads = v.integer; }));
  // Takes no value, so its reader ignores the second argument and only sets the flag. The conflict
  // with --J is left to check_rotation, because --J may come later on the command line.
  t.push_back(Option("--check-convergence")
                  .help("J = 0: repeat the run on the grid enlarged in each\n"
                        "direction in turn: radial points (--nr + 6,\n"
                        "--nr-primitive in proportion; --nr2 too), radial\n"
                        "range (--r-min 0.2 lower, --r-max 0.5 higher, the\n"
                        "points in proportion: the same spacing), angular\n"
                        "points (--nx + 8); each level's change in its own\n"
                        "column, levels matched in order within their block\n"
                        "(see \"convergence check\" below). Levels moving by\n"
                        "more than 0.01 cm-1 are named on the error stream,\n"
                        "the largest change closes the table and is written\n"
                        "there too. Costs three runs on larger grids")
                  .section("Run")
                  .reads([&o](R, V) { o.check_convergence = true; }));
  // The reader stores a std::string of its own, as the other file options do, so the finished
  // options do not lean on the text the argument was read from.
  t.push_back(Option("--save-states")
                  .path("DIR")
                  .help("the grid, the Hamiltonian's pieces (with --J or unequal\n"
                        "end masses) and the eigenvectors of the reported levels\n"
                        "as NumPy .npy files in DIR (created if missing), with\n"
                        "index.json: the levels (with --J by their id in the\n"
                        "states file), their files and rows, and the layout in\n"
                        "words; J = 0 of equal end masses by pairs of radial\n"
                        "points, else one file per (J, parity) block. The folder\n"
                        "is the earlier run's or this one's, whole; the earlier\n"
                        "run's files this one does not write are removed\n"
                        "(docs/wexla-3d.md and docs/rotation.md have examples)")
                  .section("Run")
                  .reads([&o](R, V v) { o.save_states = std::string(v.text); }));
  return t;
}

// Needs no flags in the reading, unlike the grid and run options: an empty list or an empty file
// name already says that the option was not given. That these options need --J, or --partition, is
// checked in check_rotation and not in the readers, which run in the order of typing.
std::vector<Option> rotation_options(Options& o) {
  std::vector<Option> t;
  t.push_back(Option("--J")
                  .text("LIST")
                  .help("the J to solve, 0.." + std::to_string(rovib::kMaxJ) +
                        ": \"3\", \"0-7\", \"1,2,5\" (ranges going\n"
                        "up, no J twice). Each J in both parity blocks, each\n"
                        "block the projections k of J on the axis along R2 (the\n"
                        "Wang combinations of +-k), the full R1 x R2 grid of the\n"
                        "options and --nx angular points per k (at most 121 - J);\n"
                        "every level up to --limit above the J = 0 ground level\n"
                        "(without --limit the default of the largest J, see\n"
                        "--limit), whose block is solved first even when 0 is\n"
                        "not listed.\n"
                        "The table gives J, parity, symmetry, ortho/para, the\n"
                        "vibrational parent v1 v2 v3, J_KaKc, the energy, the\n"
                        "energy above the J = 0 ground and the bound; --csv\n"
                        "the header J,parity,symmetry,spin,v1,v2,v3,Ka,Kc,\n"
                        "energy_cm1,above_ground_cm1,bound_cm1,uncertain,copies,\n"
                        "weight,uncertain_reason; --json the same fields. Not\n"
                        "with --check-convergence, --svg-spectrum or\n"
                        "--svg-wavefunction")
                  .section("Rotation")
                  .reads([&o](R, V v) { o.rotation_j = parse_j_list(v.text); }));
  t.push_back(Option("--states")
                  .path("FILE")
                  .help("with --J: the states file, one line per level by\n"
                        "energy: id, energy above the J = 0 ground (cm-1, 6\n"
                        "decimals), degeneracy (spin weight, water's ortho 3 and\n"
                        "para 1, the molecule's own: D2O ortho 6, para 3, HDO 6;\n"
                        "times 2J + 1; \"?\" for masses given by --masses, whose\n"
                        "weights are not known), J, parity, symmetry, v1 v2 v3,\n"
                        "Ka, Kc, uncertainty (cm-1: the bound, or with a\n"
                        "convergence check the larger of it and the level's\n"
                        "change; the columns in docs/rotation.md)")
                  .section("Rotation")
                  .reads([&o](R, V v) { o.states_file = std::string(v.text); }));
  t.push_back(Option("--svg-ladders")
                  .path("FILE")
                  .help("with --J: the rotational ladder of each vibrational\n"
                        "state, J across, energy up, each level labelled J_KaKc,\n"
                        "ortho and para in two colours with the molecule's\n"
                        "weights, levels closer than a bar's thickness side by\n"
                        "side")
                  .section("Rotation")
                  .reads([&o](R, V v) { o.svg_ladders = std::string(v.text); }));
  // The reader passes r on because the temperatures are real numbers and are parsed through it;
  // parse_j_list handles its digits itself and does without.
  t.push_back(Option("--partition")
                  .text("T1,T2,...")
                  .help("with --J from 0: the partition function Q(T), the sum\n"
                        "of g_ns (2J + 1) exp(-c2 E / T) over the levels found\n"
                        "(E above the J = 0 ground, g_ns the nuclear spin weight\n"
                        "of the states file) at each temperature, K (above 0, at\n"
                        "most 100000); in the table and the JSON (the CSV keeps\n"
                        "one row per level). Not converged at T, said on the\n"
                        "error stream and in the JSON: a J from 0 to the top\n"
                        "of --J not listed, or the levels of the top J or\n"
                        "those within kT (T / c2 cm-1) below --limit holding\n"
                        "more than 0.1 % of Q (raise the top of --J, --limit).\n"
                        "Not for masses given by --masses (weights not known)")
                  .section("Rotation")
                  .reads([&o](R r, V v) { o.temperatures = parse_temperatures(r, v.text); }));
  t.push_back(Option("--partition-file")
                  .path("FILE")
                  .help("with --partition: Q in a file, one line per\n"
                        "temperature: T (K), Q, converged yes/no (the columns\n"
                        "in docs/rotation.md)")
                  .section("Rotation")
                  .reads([&o](R, V v) { o.partition_file = std::string(v.text); }));
  return t;
}

std::vector<Option> output_options(Options& o, StandardOptionReader& standard) {
  // The entries are picked by position below, so standard_options has to return at least four, in
  // a fixed order. A change to that order would rearrange the output section without any error.
  std::vector<Option> std4 = standard_options(standard, "Output",
                                              "CSV, the header\n"
                                              "number,energy_cm1,above_lowest_cm1,symmetry,v1,v2,v3,\n"
                                              "bound_cm1,copies,uncertain,weight,v1_2,v2_2,v3_2,\n"
                                              "weight2,uncertain_reason,mean_r1_bohr,mean_r_oh_bohr,\n"
                                              "mean_theta_deg,mean_r_hh_bohr (the last four: the\n"
                                              "geometry below); with --J the header above",
                                              "the same fields as JSON, with the grid, the runs, what\n"
                                              "the numbers depend on (version, masses, cm-1 per\n"
                                              "hartree, the solver's settings), the weights on the\n"
                                              "grid's edges, the memory estimate and the warnings");
  std::vector<Option> t;
  t.push_back(std::move(std4[0]));
  t.push_back(std::move(std4[1]));
  // The two picture options are placed between the second and the third standard entry. This is
  // purely a matter of listing order, since an option works the same wherever it stands in the
  // table.
  t.push_back(Option("--svg-spectrum")
                  .path("FILE")
                  .help("J = 0: stick spectrum, A1 up, B2 down (A' up), each\n"
                        "stick labelled v1 v2 v3")
                  .section("Output")
                  .reads([&o](R, V v) { o.svg_spectrum = std::string(v.text); }));
  // Marked repeatable, so its reader may run several times in one command line. For that reason
  // take_picture adds to a list and compares with the earlier pictures, where the other readers
  // simply assign.
  t.push_back(Option("--svg-wavefunction")
                  .text("N[=FILE]")
                  .repeatable()
                  .help("J = 0, equal end masses: |psi|^2 of level N on (R1,\n"
                        "R2) summed over the angle, and on the symmetric\n"
                        "stretch R1 = R2 against the angle (beside it for B2\n"
                        "levels, which vanish there), with the nodes of psi and\n"
                        "the axes zoomed to where |psi|^2 is; written to FILE,\n"
                        "by default \"wavefunction-N.svg\"; may repeat. A level\n"
                        "beyond those found is refused, with exit status 2,\n"
                        "after the table and the other pictures")
                  .section("Output")
                  .reads([&o](R r, V v) { take_picture(o, r, v); }));
  t.push_back(std::move(std4[2]));
  t.push_back(std::move(std4[3]));
  return t;
}

}  // namespace

// The entries refer to parts of the reading given here, so it must outlive the returned table and
// must not be moved or copied in its place: readers would go on writing to the old object. The
// order of the groups is the order of the sections in options_manual.
std::vector<Option> option_table(OptionReading& reading) {
  std::vector<Option> t;
  append(t, grid_options(reading.options, reading));
  append(t, molecule_options(reading.molecule));
  append(t, run_options(reading.options, reading));
  append(t, rotation_options(reading.options));
  append(t, line_options(reading.options.lines));
  append(t, output_options(reading.options, reading.standard));
  return t;
}

Options parse_options(std::span<const std::string_view> args) {
  OptionReading reading;
  // The table is a temporary that lives until this statement ends, which is long enough: the
  // readers have run by then and their results are in the reading.
  read_options(args, option_table(reading));
  // Comes after all options are read, because the standard options are gathered in a reader of
  // their own.
  reading.standard.finish();
  Options& o = reading.options;
  // The molecule and its grid's defaults (molecule_options.h, problem/default_grid.h):
  // radial and angular points not given follow the limit.
  check_molecule_choice(reading.molecule);
  // Set before anything below, because the default limit, the grid rule and the choice between one
  // radial grid and two all depend on the molecule.
  o.molecule = reading.molecule.molecule;
  // Has to precede the grid rule, which takes the limit as input: computed afterwards, the grid
  // would be chosen for the limit of a J = 0 run. limit_default is set only here, so it marks a
  // limit derived from the J list, not the plain default without --J.
  if (!o.rotation_j.empty() && !reading.limit_given) {
    o.limit_cm1 = problem::default_rotational_limit_cm1(o.molecule, o.rotation_j);
    o.limit_default = true;
  }
  const problem::MoleculeGrid rule = problem::default_molecule_grid(o.molecule, o.limit_cm1);
  // Saved because the next line overwrites o.basis.nr, while the line for nr2 may still need the
  // number typed with --nr.
  const int nr_set = o.basis.nr;
  // The most specific choice wins: --nr1, then --nr, then the rule for this molecule and limit.
  // With unequal end masses, "--nr 20 --nr2 24" gives 20 points for R1 and 24 for R2, while "--nr2
  // 24" alone leaves R1 with the rule's count.
  o.basis.nr = reading.molecule.nr1.value_or(reading.nr_given ? nr_set : rule.basis.nr);
  // With exchange symmetry both distances share one grid, so nr2 follows the final nr and the
  // rule's own nr2 is not consulted.
  o.nr2 = o.molecule.symmetric() ? o.basis.nr : reading.molecule.nr2.value_or(reading.nr_given ? nr_set : rule.nr2);
  if (!reading.nx_given) o.basis.nx = rule.basis.nx;
  // Runs only now because it compares final sizes: a small --nr-primitive can be at odds with a
  // default nr that was not known before the rule was applied.
  check_grid(o.basis);
  // The second distance is contracted from the same number of sine points, so it needs the same
  // test. This can only fail for unequal end masses; otherwise nr2 equals nr, which check_grid has
  // just passed.
  if (o.nr2 > o.basis.nr_primitive) {
    command_line_error("--nr-primitive " + std::to_string(o.basis.nr_primitive) + " is below --nr2 " +
                       std::to_string(o.nr2) +
                       ": the optimized points are contracted from at least as many sine points");
  }
  // Needs the final nx, which it compares with the most that the largest J allows.
  check_rotation(o);
  check_line_options(o.lines, o.rotation_j, o.molecule);
  // Two pictures in one file would overwrite each other. Clashes among the wavefunction pictures
  // were caught as they were read; the spectrum can only be compared here, since either option may
  // come first. The names are compared as typed. With --J both options have already been refused.
  if (!o.svg_spectrum.empty()) {
    for (const WavefunctionPicture& p : o.svg_wavefunctions) {
      if (o.svg_spectrum == p.file) {
        command_line_error("--svg-spectrum " + excerpt(o.svg_spectrum) + " is also the file of --svg-wavefunction " +
                           std::to_string(p.level));
      }
    }
  }
  // o is a reference into the local reading, so this copies the options out before the reading is
  // destroyed.
  return o;
}

std::string options_manual() {
  // Nothing is parsed here. The reading exists only because the table's readers need something to
  // refer to, and just the names, ranges and help texts of the table are used.
  OptionReading reading;
  const std::vector<Option> table = option_table(reading);
  // Where each part's manual is.
  const std::map<std::string, std::string> more = {{"Molecule", " ([isotopologues.md](isotopologues.md))"},
                                                   {"Rotation", " ([rotation.md](rotation.md))"},
                                                   {"Line list", " ([linelist.md](linelist.md))"}};
  std::vector<std::string> sections;
  for (const Option& o : table) {
    // Each section is listed once, at the place where it first appears, even if its options are
    // not next to each other in the table. A new section therefore enters the manual without a
    // change here.
    if (std::find(sections.begin(), sections.end(), o.section()) == sections.end()) sections.push_back(o.section());
  }
  std::string text;
  for (const std::string& s : sections) {
    // A section without an entry in the map simply gets a heading with no link. The keys have to
    // match the section names of the table letter for letter.
    const auto link = more.find(s);
    // Puts an empty line between one table and the next heading, but none before the first.
    if (!text.empty()) text.append("\n");
    text.append("**").append(s).append("**");
    if (link != more.end()) text.append(link->second);
    text.append("\n\n| option | meaning |\n|---|---|\n").append(option_markdown(table, s));
  }
  return text;
}

std::string help_text() {
  OptionReading reading;
  const std::vector<Option> table = option_table(reading);
  // Section names are passed as text and must equal those given to the table's entries. Unlike
  // options_manual, the page below names each section itself, so the options of a new section are
  // not shown until a call for it is added.
  const auto options = [&table](const char* section) { return option_help(table, section, kHelpColumn); };
  std::string bands;
  // Carries the upper end of one band over as the lower end of the next, starting from 0: tops of
  // 8000 and 12000 would print as 0 to 8000 and 8000 to 12000. The bands must therefore come in
  // ascending order of their limits.
  double below = 0;
  for (const problem::GridBand& b : problem::grid_bands()) {
    bands += format("    %5.0f to %5.0f cm-1   --nr %d --nx %d\n", below, b.limit_top_cm1, b.nr, b.nx);
    below = b.limit_top_cm1;
  }
  const double top = problem::checked_limit_cm1();
  // The first literal is wrapped in a std::string because two plain literals cannot be joined with
  // +. Percent signs in the raw text are printed as they stand, as in "more than 1 %"; inside the
  // format calls a literal one would have to be doubled, so text moved from one kind to the other
  // needs its percent signs adjusted.
  return std::string(R"(Usage: wexla-3d [options]

Computes the vibrational (J = 0) and, with --J, the rovibrational levels of
water or of one of its isotopologues (--isotopologue, --masses), bend
included, on the built-in surface: a discrete variable representation on the
product grid R1 x R2 x x (the Radau distances of the end atoms and the cosine
of the angle between them), a potential-optimized radial grid for each
distance (one for both with equal end masses), Gauss-Legendre points in x.
The problem splits into blocks, each solved by the Lanczos recursion: at
J = 0 with equal end masses the exchange of the end atoms gives a symmetric
(A1) and an antisymmetric (B2) block on the half grids; without exchange
symmetry (HDO) one block (A') on the full grid; with --J each (J, parity) on
the full grid. Prints every level up to --limit above the lowest (the J = 0
ground level) with its symmetry, its normal-mode label v1 v2 v3, with --J its
J_KaKc, its residual bound and its Lanczos copies.

Options take their value as the next argument or after '=' (--nx 40, --nx=40).

)") +
         format(
             "Grid. The defaults of --nr and --nx follow --limit; each converges every\n"
             "level up to its limit to %g cm-1 (the convergence table of docs/wexla-3d.md;\n"
             "the other molecules' in docs/isotopologues.md). Water's:\n",
             problem::kConvergedCm1) +
         bands +
         format(
             "  Above %g cm-1 the last is used, unchecked. A grid smaller than the default\n"
             "  for its limit in any direction, or a limit above %g, is stated in the\n"
             "  table heading, the JSON and on the error stream.\n",
             top, top) +
         options("Grid") + R"(
Molecule:
)" + options("Molecule") +
         R"(  The surface is the same for every molecule; the masses change the kinetic
  energy and the Radau coordinates. Equal end masses keep the A1/B2 blocks at
  J = 0; unequal ones (HDO) are solved as one block on the full R1 x R2 grid,
  every level A', labels v1 (O-D stretch, R1), v2 (bend), v3 (O-H stretch,
  R2) from local stretch states; --svg-wavefunction is for the half grids of
  equal end masses (--check-convergence enlarges R2's grid
  with R1's). Each molecule has its own default grids and zero-point energy
  (docs/isotopologues.md); the heading and the JSON name the molecule, its
  masses, symmetry group and nuclear spin weights.

Run:
)" + options("Run") +
         R"(
Rotation (the rovibrational levels, J > 0):
)" + options("Rotation") +
         R"(  Labels: each level's exchange character from its wavefunction, the
  expectation value of the exchange of the end atoms (+1 even, -1 odd; levels
  closer than 1 cm-1 that mix the two are rotated into them, a pair the
  solver merged split in two); odd levels are ortho for water, even ones for
  D2O, whose deuterons are bosons; with the parity the symmetry A1 (+ +), A2
  (+ -), B1 (- -), B2 (- +); without exchange symmetry (HDO) A' (+) or A''
  (-), neither ortho nor para. The parent by projection on the J = 0
  zero-order products in the frame that turns with the bend (the bisector
  of R1 and R2 for equal end masses), in each exchange class each parent
  taking as many levels as it has rotational labels there; within one J,
  parity, class and parent the levels in ascending energy take the
  asymmetric-top order of Ka - Kc. Uncertain ("?") as at J = 0, and where a
  label fails a check (below).

Line list (with --J: the transitions between the levels, docs/linelist.md):
)" + options("Line list") +
         R"(  Lines join the levels the rules allow: Delta J = 0 or +-1 (not 0 - 0),
  the parity changing, for equal end masses the same nuclear-spin species
  (ortho with ortho, para with para, by the levels' symmetry); the lower
  level is the one of lower energy. S in D^2 (summed over M and the
  space-fixed components, no spin factor), A = 3.136189e-7 nu^3 S /
  (2 J_up + 1) s^-1, the intensity g_up A / (8 pi c nu^2) exp(-c2 E_lo / T)
  (1 - exp(-c2 nu / T)) / Q(T), g_up the upper level's spin weight times
  2 J_up + 1. The files are moved into place together with the states file,
  whose ids they use.

Output (the table on standard output unless --csv or --json):
)" + options("Output") +
         R"(
How the table is made:
  convergence  The recursion runs on each block until every level below the
           limit has converged: a Ritz value theta of the k x k Lanczos matrix
           with eigenvector z has the residual bound |beta(k) z(k)|, and a true
           eigenvalue of the grid Hamiltonian lies within it. Converged values
           below the limit are the levels; the recursion stops when a further
           check finds no new one (or at --max-steps).
  copies   The plain recursion finds a converged level more than once; copies
           within their bounds are merged into one level, and "copies" says
           how many there were.
  symmetry Exact: A1 levels come from the symmetric block, B2 levels from the
           antisymmetric one, A' from the one block of a molecule without
           exchange symmetry; with --J the symmetry of each level follows
           from its exchange character and its block's parity (above).
  labels   By projection: each level's vector is split over zero-order
           products phi_s(R1, R2) chi_b(x) of its block, stretch states at
           the equilibrium angle (their polyad N = v1 + v3 from their
           local-mode content, v3 = 0, 2, ... (A1) or 1, 3, ... (B2) in
           ascending energy within a polyad) times bend states in each stretch
           state's mean field (v2 = b). The weight of a product is the square
           of its overlap with the level; within each block every product
           goes to at most one level, the assignment of largest total weight.
           So v3 is odd exactly for B2 levels, and no label is used twice.
           The CSV and JSON give the weight, the second label (the product of
           largest weight besides the label) and its weight.
  uncertain  Marked "?" in the table ("yes" in CSV, true in JSON), for one
           or more reasons (uncertain_reason): weight, the label's weight
           below 0.5; mixed, the second weight at least 0.4 of the first (and
           the level that carries that second label, so both members of a
           mixed pair); resolved, the level's largest weight went to another
           level that holds more of it; stretch, the label's stretch state
           lies less than half in its polyad; leftover, no product was left;
           grid, the grid does not hold the level (below). With --J also:
           exchange, the wavefunction's exchange character is not the
           label's, or |<P12>| is below 0.9 (a basis not closed under the
           exchange); stack, the parent's levels of one J are not an
           asymmetric top's (a label twice, term values out of the order of
           Ka - Kc by more than 1 cm-1, a place left empty below filled
           ones); doublet, two levels lying as a K doublet (each closer to
           the other than a tenth of the distance to its other neighbour)
           whose labels are not one; displaced, the level lies below its
           parent's J = 0 level, or the parent has none up to the limit
           (checked when J = 0 is listed). The footer counts them per J. The
           label is then the rule's best guess.
  grid     After a J = 0 run, on the error stream, naming the levels and what
           to enlarge, their labels uncertain ("grid"): a lowest level more
           than 1 % from the molecule's zero-point energy on this surface
           (water's 4634.8 cm-1; not checked for a molecule given by its
           masses; every level); levels above the ceiling; levels above the
           energy at which a stretch along one distance reaches within 0.2
           bohr of the range's ends; levels with more than 10 % of |psi|^2 on
           the first and last radial points of either distance, or more than
           20 % on the first and last angular points.

  convergence check  The change of a level is the larger in size of the
           change of its energy and of its energy above the lowest, enlarged
           grid minus this one ("+" the enlarged grid higher). The enlarged
           grids are solved 10 cm-1 beyond the limit so that a level just
           below it keeps its partner; a level without one (its block has
           fewer levels there) has no change ("-", empty in CSV, null in
           JSON) and is named. A level that appears or disappears lower down
           shifts the match of every level above it in its block: their
           changes become level spacings, and the grid is far from
           converged in that direction. CSV columns change_nr_cm1,
           change_range_cm1, change_nx_cm1 follow the others.
  geometry The expectation values over |psi|^2 on the grid of the Radau
           distance R1 (bohr), the mean of the two O-H bond lengths r_OH
           (bohr), the H-O-H bond angle theta (degrees) and the H-H distance
           r_HH (bohr), each point's bond geometry from the Radau-to-bond
           transform.

Memory: before the work the run estimates what it may take at most (in the
JSON as memory_estimate_bytes, the same for any thread count): the kept
Lanczos vectors, at most 1 GB for all the blocks of a run together, each
block's share in proportion to its size (beyond its share a block makes its
levels' vectors with a second pass of the recursion); the eigenvectors of the
levels expected below the limit (a harmonic count of the molecule's levels, a
little above the true one; with --J one per projection of each block) with
their coefficients; the blocks' grids and operators (at J = 0 six grids of
nr nr2 nx values of 8 bytes, with --J each block's potential at every
projection and its work grids); the recursion of each block, and 64 MB for
the program; with a line list the dipole's matrices ((2 J + 1) nr nr2 nx^2
values for the largest J) and 64 MB for its work. A run whose estimate,
with 8 MB of stack per thread, exceeds the machine's memory (MemTotal), or
the address-space limit (ulimit -v) when one is set and smaller, is refused
before the work.

Exit status: 0 a complete run; 2 a bad option or output, refused before any
work with one line naming the option (an unknown option, a malformed number,
a value given twice, a grid size below 2 or above its capacity, a radial
range or ceiling that cannot hold the molecule or a limit above the cap, a
run beyond the memory, two outputs that are one file or an output that is
the standard output, a picture file that cannot be opened, a dipole library
that cannot be loaded or gives no finite dipole), or a picture of a level
beyond those found, after the output; 3 a run that did not do all it
was asked: a block stopped at --max-steps, no level found, a grid that does
not hold the levels (above); its output is written and the error stream says
what is missing.
)";
}

}  // namespace wexla::app3d
