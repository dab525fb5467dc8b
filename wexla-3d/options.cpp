/*
 * Turns the command line into a checked Options record and that record into what the solver needs.
 * parse_options reads the arguments in one pass, then fills in the grid values that depend on the
 * molecule and the limit, and only then checks the relations between options. solver_settings and
 * run_request translate the record, converting cm-1 to hartree on the way. help_text describes the
 * same options, partly from the constants used in the checks. A bad value goes to
 * command_line_error with the option's name and what was expected.
 */
#include "wexla-3d/options.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "common/excerpt.h"
#include "common/option_reader.h"
#include "output/format_string.h"
#include "parallel/cores.h"
#include "potential/bdata.h"
#include "problem/default_grid.h"
#include "rovib/angular_blocks.h"
#include "wexla-3d/molecule_options.h"

namespace wexla::app3d {

using output::format;

namespace {

// Threads beyond any machine this runs on; a larger count is a typing error.
constexpr int kMaxThreads = 1024;
// Lanczos steps per block; a larger cap is a typing error.
constexpr int kMaxStepsCap = 1000000;

// Reads a whole number and holds it to lo..hi, both ends allowed. The phrase in what completes the
// message: --nx 1 is answered with "expected an angular grid size from 2 to" and the largest size.
int int_in(const OptionReader& r, std::string_view text, int lo, int hi, const char* what) {
  const int v = r.integer(text);
  if (v < lo || v > hi) {
    command_line_error(std::string(r.name()) + ": " + excerpt(text) + ", expected " + what + " from " +
                       std::to_string(lo) + " to " + std::to_string(hi));
  }
  return v;
}

// %g keeps up to six significant digits and drops trailing zeros, so a message shows 0.5 and not
// 0.500000.
std::string number_text(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

// Reads the basis, nr2 and the J list, so it is meaningful only after parse_options has settled
// the defaults. run_request and refuse_unavailable_outputs both use it, and so judge the same
// problem.
problem::Definition definition_of(const Options& o) { return {o.molecule, {o.basis, o.nr2}, o.rotation_j}; }

// Relations between options, checked once every option is read.
void check_grid(const rovib::BasisParameters& b) {
  // Runs after the default of nr has been filled in, so a small --nr-primitive is refused even
  // when --nr was not given. Equal counts are allowed.
  if (b.nr_primitive < b.nr) {
    command_line_error("--nr-primitive " + std::to_string(b.nr_primitive) + " is below --nr " + std::to_string(b.nr) +
                       ": the optimized points are contracted from at least as many sine points");
  }
  if (b.r_min < 0) command_line_error("--r-min " + number_text(b.r_min) + ": a Radau distance is at least 0 bohr");
  // Written as a negated comparison so that equal ends are refused and a NaN on either side would
  // be too; r_max <= r_min would let a NaN pass.
  if (!(b.r_max > b.r_min)) {
    command_line_error("the radial range --r-min " + number_text(b.r_min) + " to --r-max " + number_text(b.r_max) +
                       " bohr is empty: expected r-max above r-min");
  }
}

// The J of one item of a --J list: digits only, at most kMaxJ.
int j_of(std::string_view item, std::string_view list) {
  // The list is passed along with the item so that each message can quote the whole --J argument
  // and then the item at fault.
  const std::string expected = "expected J from 0 to " + std::to_string(rovib::kMaxJ) +
                               " or a range J1-J2, separated by commas (--J 3, --J 0-7, --J 1,2,5)";
  if (item.empty()) command_line_error("--J " + excerpt(list) + ": an empty item, " + expected);
  // The digit test keeps signs, spaces and a second dash away from stoi, and the limit of three
  // characters keeps its result far inside int. So 1000 is "not a J", while 999 passes here and is
  // refused below as too large. Leading zeros are accepted: 007 is 7.
  if (item.size() > 3 || item.find_first_not_of("0123456789") != std::string_view::npos) {
    command_line_error("--J " + excerpt(list) + ": " + excerpt(item) + " is not a J, " + expected);
  }
  const int j = std::stoi(std::string(item));
  if (j > rovib::kMaxJ) {
    command_line_error("--J " + excerpt(list) + ": J = " + std::to_string(j) + " is above " +
                       std::to_string(rovib::kMaxJ) + ", the largest J of the angular blocks");
  }
  return j;
}

// Options that the rotational run does not offer, and those it alone has.
void check_rotation(const Options& o) {
  // Without --J only the two outputs that list rotational levels can be wrong. Returning here also
  // protects the call of back() below, which needs a list that is not empty.
  if (o.rotation_j.empty()) {
    if (!o.states_file.empty()) command_line_error("--states needs --J: it lists rotational levels");
    if (!o.svg_ladders.empty()) command_line_error("--svg-ladders needs --J: it draws rotational levels");
    return;
  }
  // The first option in this order is the one named; a user who gave several learns of the next
  // one on the next try.
  const char* unavailable = o.check_convergence            ? "--check-convergence"
                            : !o.save_states.empty()       ? "--save-states"
                            : !o.svg_spectrum.empty()      ? "--svg-spectrum"
                            : !o.svg_wavefunctions.empty() ? "--svg-wavefunction"
                                                           : nullptr;
  if (unavailable) command_line_error(std::string(unavailable) + " is not available with --J");
  // parse_j_list returns the list sorted, so the last entry is the largest J. It has the fewest
  // angular points, which makes one test enough for the whole list: by the rule in the help, at
  // most 121 - J, a J of 7 allows 114.
  const int top = o.rotation_j.back();
  if (o.basis.nx > rovib::max_angular_points(top)) {
    command_line_error("--nx " + std::to_string(o.basis.nx) + " is above " +
                       std::to_string(rovib::max_angular_points(top)) +
                       ", the most angular points of J = " + std::to_string(top) + " (degrees up to 120)");
  }
}

}  // namespace

// Splits the text at commas, expands each range and returns the J in ascending order without
// repeats. "5,0-2" is collected as 5, 0, 1, 2 and returned as 0, 1, 2, 5. The result is never
// empty, since each item adds at least one J or ends in an error.
std::vector<int> parse_j_list(std::string_view text) {
  if (text.empty()) command_line_error("--J: an empty list, expected J from 0 to " + std::to_string(rovib::kMaxJ));
  std::vector<int> js;
  std::size_t start = 0;
  // The loop ends at the item that no comma follows, not at the end of the text. After a trailing
  // comma, as in "1,", start equals the length, the next item is the empty view, and j_of refuses
  // it; "1,,2" fails in the same way.
  while (true) {
    const std::size_t comma = text.find(',', start);
    const std::string_view item = text.substr(start, comma == std::string_view::npos ? text.npos : comma - start);
    // Only the first dash splits the item. In "1-2-3" the upper part is then "2-3", which j_of
    // refuses because of its dash.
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
      lo = j_of(item.substr(0, dash), text);
      // An open range such as "3-" leaves an empty upper part, which j_of reports as an empty
      // item.
      hi = j_of(item.substr(dash + 1), text);
      // Equal ends are refused as well: a single J is written "3", not "3-3".
      if (hi <= lo) {
        command_line_error("--J " + excerpt(text) + ": the range " + excerpt(item) +
                           " does not go up, expected J1-J2 with J1 < J2");
      }
    }
    for (int j = lo; j <= hi; ++j) {
      // Catches repeats between items, such as "0-3,2". The scan stays short because js holds
      // distinct values no larger than kMaxJ.
      for (const int seen : js) {
        if (seen == j) command_line_error("--J " + excerpt(text) + ": J = " + std::to_string(j) + " is given twice");
      }
      js.push_back(j);
    }
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  // check_rotation takes the last entry as the largest J, so the order is part of what callers
  // rely on.
  std::sort(js.begin(), js.end());
  return js;
}

// Decides by the kind of the problem and not by the masses directly, so only a problem solved as
// Kind::full_grid is refused here. parse_options does not call it; the caller must do so after
// parsing, once molecule, grid and J list are final.
void refuse_unavailable_outputs(const Options& o) {
  if (problem::kind_of(definition_of(o)) != problem::Kind::full_grid) return;
  const char* what = !o.save_states.empty()         ? "--save-states"
                     : !o.svg_wavefunctions.empty() ? "--svg-wavefunction"
                                                    : nullptr;
  if (what == nullptr) return;
  command_line_error(std::string(what) + " is for a molecule with equal end masses; " + o.molecule.name +
                     " is solved on the full R1 x R2 grid, which it does not read");
}

// A count of 0 or less stands for one thread per available core. --threads itself accepts only 1
// and above, so such a value cannot come from that option.
int thread_count(int requested) { return requested > 0 ? requested : parallel::available_cores(); }

// The options carry cm-1 and the solver works in hartree, so the limit, the bound, the merge
// tolerance and the margin are each divided by kAutocm. A new energy setting needs the same
// conversion. rule_scale is the factor itself, not a converted energy.
lanczos::Settings solver_settings(const Options& o) {
  lanczos::Settings settings;
  settings.limit = o.limit_cm1 / kAutocm;
  // Without --max-steps the field is left alone, so the cap is the one a default lanczos::Settings
  // carries.
  if (o.max_steps) settings.max_steps = *o.max_steps;
  settings.bound_max = o.bound_max_cm1.value_or(kBoundMaxCm1) / kAutocm;
  settings.merge_tol = kMergeTolCm1 / kAutocm;
  settings.margin = kMarginCm1 / kAutocm;
  settings.rule_scale = kAutocm;
  return settings;
}

// Gathers everything the solve needs from options that parse_options has completed. The problem is
// set first because the grid notes below read its grid.
problem::Request run_request(const Options& o) {
  problem::Request r;
  r.problem = definition_of(o);
  r.limit_cm1 = o.limit_cm1;
  r.settings = solver_settings(o);
  // The settings already hold the effective cap. The optional is passed as well, since it still
  // tells whether the user set one.
  r.max_steps = o.max_steps;
  // The request carries a resolved count, so a missing --threads becomes the number of cores here.
  r.threads = thread_count(o.threads);
  r.check_convergence = o.check_convergence;
  r.grid_notes = problem::molecule_grid_notes(o.molecule, r.problem.grid, o.limit_cm1);
  return r;
}

// The default name used by --svg-wavefunction without a file: level 3 gives wavefunction-3.svg.
std::string wavefunction_file_name(int level) { return "wavefunction-" + std::to_string(level) + ".svg"; }

// Works in three steps: read every option, fill in the grid defaults, check the relations. Nothing
// that depends on two options is decided in the loop, except the clash between wavefunction
// pictures, so the order of the arguments does not matter. The returned record has nr, nr2 and nx
// set, whether or not they were given.
Options parse_options(std::span<const std::string_view> args) {
  Options o;
  // Radial and angular points not given follow the limit (grid_rule.h).
  bool nr_given = false, nx_given = false;
  MoleculeChoice molecule;
  OptionReader r(args);
  StandardOptionReader standard(o);
  while (r.next()) {
    // The shared options and the molecule options get the first chance at each argument. What
    // neither takes goes through the chain below, whose last branch rejects it, so a new option
    // needs a branch before that one.
    if (standard.take(r) || take_molecule_option(r, molecule)) continue;
    const std::string_view arg = r.name();
    if (arg == "--nr") {
      o.basis.nr = int_in(r, r.value(), 2, rovib::kMaxRadial, "a radial grid size");
      nr_given = true;
    } else if (arg == "--nr-primitive") {
      o.basis.nr_primitive = int_in(r, r.value(), 2, rovib::kMaxRadialPrimitive, "a primitive grid size");
    } else if (arg == "--r-min") {
      o.basis.r_min = r.real(r.value());
    } else if (arg == "--r-max") {
      o.basis.r_max = r.real(r.value());
    } else if (arg == "--nx") {
      o.basis.nx = int_in(r, r.value(), 2, rovib::kMaxAngular, "an angular grid size");
      nx_given = true;
    } else if (arg == "--ceiling") {
      const std::string_view text = r.value();
      o.basis.ceiling = r.real(text);
      // The negated test refuses 0 and negative values, and would refuse a NaN too.
      if (!(o.basis.ceiling > 0)) {
        command_line_error("--ceiling: " + excerpt(text) + ", expected a cap above 0 hartree");
      }
    } else if (arg == "--limit") {
      const std::string_view text = r.value();
      o.limit_cm1 = r.real(text);
      // A limit of 0 is accepted; it asks for nothing above the lowest level.
      if (o.limit_cm1 < 0) command_line_error("--limit: " + excerpt(text) + ", expected an energy of at least 0 cm-1");
    } else if (arg == "--max-steps") {
      o.max_steps = int_in(r, r.value(), 1, kMaxStepsCap, "a number of Lanczos steps");
    } else if (arg == "--bound-max") {
      const std::string_view text = r.value();
      o.bound_max_cm1 = r.real(text);
      // A value that passes replaces kBoundMaxCm1 in solver_settings. Zero is refused because no
      // residual bound could be below it.
      if (!(*o.bound_max_cm1 > 0)) {
        command_line_error("--bound-max: " + excerpt(text) + ", expected a bound above 0 cm-1");
      }
    } else if (arg == "--threads") {
      o.threads = int_in(r, r.value(), 1, kMaxThreads, "a thread count");
    } else if (arg == "--check-convergence") {
      r.flag();
      o.check_convergence = true;
    } else if (arg == "--save-states") {
      o.save_states = r.path();
    } else if (arg == "--svg-spectrum") {
      o.svg_spectrum = r.path();
    } else if (arg == "--svg-wavefunction") {
      // N, or N=FILE: the level before the first '=', the file after it.
      const std::string_view text = r.value(OptionReader::Times::repeatable);
      // Only the first '=' separates, so "3=a=b.svg" means level 3 and the file a=b.svg. Without
      // one, eq is npos, and substr(0, npos) below yields the whole text as the level.
      const std::size_t eq = text.find('=');
      WavefunctionPicture p;
      p.level = int_in(r, text.substr(0, eq), 1, 1000000, "a level number");
      if (eq == std::string_view::npos) {
        p.file = wavefunction_file_name(p.level);
      } else {
        p.file = std::string(text.substr(eq + 1));
        // "3=" is refused rather than given the default name, which is what plain "3" asks for.
        if (p.file.empty()) {
          command_line_error("--svg-wavefunction " + excerpt(text) + ": expected a file name after '=' (N=FILE)");
        }
      }
      // An equal picture given twice is kept once. Two levels with the same file are an error, as
      // the second picture would overwrite the first; one level written to two files is fine. The
      // comparison uses the final name, so "2" and "5=wavefunction-2.svg" clash as well.
      bool seen = false;
      for (const WavefunctionPicture& q : o.svg_wavefunctions) {
        if (q.file == p.file && q.level != p.level) {
          command_line_error("--svg-wavefunction " + std::to_string(q.level) + " and " + std::to_string(p.level) +
                             " both write " + excerpt(p.file) + ": expected one file per level");
        }
        seen = seen || q == p;
      }
      if (!seen) o.svg_wavefunctions.push_back(p);
    } else if (arg == "--J") {
      o.rotation_j = parse_j_list(r.value());
    } else if (arg == "--states") {
      o.states_file = r.path();
    } else if (arg == "--svg-ladders") {
      o.svg_ladders = r.path();
    } else {
      r.reject();
    }
  }
  // Called once all arguments are read and before the values are used any further.
  standard.finish();
  // The molecule and its grid's defaults (molecule_options.h, problem/default_grid.h).
  check_molecule_choice(molecule);
  o.molecule = molecule.molecule;
  // Computed after the loop because it needs the final --limit and molecule, which may come after
  // --nr or --nx on the command line.
  const problem::MoleculeGrid rule = problem::default_molecule_grid(o.molecule, o.limit_cm1);
  // Saved because the next line overwrites o.basis.nr, possibly with --nr1, while nr2 still needs
  // the value of --nr.
  const int nr_set = o.basis.nr;
  // The more specific option wins: --nr1, then --nr, then the default for the limit. With unequal
  // end masses, --nr 30 --nr2 34 gives 30 points for R1 and 34 for R2; with neither, both counts
  // come from the rule.
  o.basis.nr = molecule.nr1.value_or(nr_given ? nr_set : rule.basis.nr);
  // Equal end masses need the same radial grid on both distances, so nr2 simply copies the final
  // nr there.
  o.nr2 = o.molecule.symmetric() ? o.basis.nr : molecule.nr2.value_or(nr_given ? nr_set : rule.nr2);
  // Has to precede check_rotation, which tests nx against the largest J even when nx came from the
  // rule.
  if (!nx_given) o.basis.nx = rule.basis.nx;
  check_grid(o.basis);
  // check_grid sees only the points of R1. R2 is contracted from the same number of sine points
  // and needs its own test, because nr2 can be the larger of the two.
  if (o.nr2 > o.basis.nr_primitive) {
    command_line_error("--nr-primitive " + std::to_string(o.basis.nr_primitive) + " is below --nr2 " +
                       std::to_string(o.nr2) +
                       ": the optimized points are contracted from at least as many sine points");
  }
  check_rotation(o);
  // The default picture names take part in this test: --svg-spectrum wavefunction-2.svg clashes
  // with a plain --svg-wavefunction 2. It runs after the loop so that the two options may come in
  // either order.
  if (!o.svg_spectrum.empty()) {
    for (const WavefunctionPicture& p : o.svg_wavefunctions) {
      if (o.svg_spectrum == p.file) {
        command_line_error("--svg-spectrum " + excerpt(o.svg_spectrum) + " is also the file of --svg-wavefunction " +
                           std::to_string(p.level));
      }
    }
  }
  return o;
}

// Builds the text from four parts: a fixed opening, the grid section, the molecule section and a
// fixed rest. The defaults and capacities in the two middle sections come from the constants the
// program uses and follow them when they change; numbers typed into the text do not, and must be
// edited by hand.
std::string help_text() {
  const rovib::BasisParameters d;
  std::string bands;
  double below = 0;
  // Each line starts where the one before ended: below is 0 for the first band and then the top of
  // the previous one. The bands must therefore come in ascending order for the printed ranges to
  // join up.
  for (const problem::GridBand& b : problem::grid_bands()) {
    bands += format("    %5.0f to %5.0f cm-1   --nr %d --nx %d\n", below, b.limit_top_cm1, b.nr, b.nx);
    below = b.limit_top_cm1;
  }
  // A format string, so a literal percent sign in this text would have to be doubled. The
  // arguments follow the placeholders in order; the checked limit is passed twice because the text
  // names it twice. The 16000 cm-1, the turning points and the zero-point energy are plain text,
  // to be changed by hand together with the surface or the bands.
  const std::string grid = format(
      "Grid. The defaults of --nr and --nx follow --limit; each converges every\n"
      "level up to its limit to %g cm-1 (the convergence table of docs/wexla-3d.md):\n"
      "%s"
      "  Above %g cm-1 the last is used, unchecked. A grid smaller than the default\n"
      "  for its limit in any direction, or a limit above %g, is stated in the\n"
      "  table heading, the JSON and on the error stream.\n"
      "  --nr N               optimized radial points, the same for R1 and R2,\n"
      "                       2..%d (default %d up to 16000 cm-1)\n"
      "  --nr-primitive N     sine points they are contracted from, nr..%d\n"
      "                       (default %d)\n"
      "  --r-min R, --r-max R the radial range of the sine grid, bohr,\n"
      "                       0 <= r-min < r-max <= 6 (default %g to %g). The\n"
      "                       surface is meant for distances up to 6 bohr (a\n"
      "                       stretched bond is at its dissociation plateau\n"
      "                       there; beyond 8 bohr the fit falls again, which no\n"
      "                       molecule does). The range must hold the ground\n"
      "                       level: reach 0.2 bohr beyond its classical turning\n"
      "                       points along one O-H stretch (1.539 and 2.100\n"
      "                       bohr), so r-min <= 1.33 and r-max >= 2.30\n"
      "  --nx N               angular points (Gauss-Legendre in x = cos of the\n"
      "                       Radau angle), 2..%d (default %d up to 16000 cm-1)\n"
      "  --ceiling E          cap of the potential, hartree (default %g); the\n"
      "                       lowest level (4634.8 cm-1 above the minimum) plus\n"
      "                       --limit must lie below it\n",
      problem::kConvergedCm1, bands.c_str(), problem::checked_limit_cm1(), problem::checked_limit_cm1(),
      rovib::kMaxRadial, d.nr, rovib::kMaxRadialPrimitive, d.nr_primitive, d.r_min, d.r_max, rovib::kMaxAngular, d.nx,
      d.ceiling);
  // Its one placeholder takes the list of names, so a molecule added to rovib::isotopologue_names
  // shows up here without an edit.
  const std::string molecule = format(
      "Molecule:\n"
      "  --isotopologue NAME  the molecule by name, case as written (HDO has D as\n"
      "                       atom 1), default H2O; the names:\n"
      "                       %s\n"
      "  --masses M1,M2,M3    any molecule: the masses of atom 1, the oxygen and atom\n"
      "                       3 in u (the named one of exactly these masses is that\n"
      "                       molecule). Not with --isotopologue\n"
      "  --nr1 N, --nr2 N     unequal end masses only: the optimized points of R1\n"
      "                       (atom 1) and R2 (atom 3), each grid with its own mass\n"
      "                       and reference potential; --nr sets both\n"
      "  The surface is the same for every molecule; the masses change the kinetic\n"
      "  energy and the Radau coordinates. Equal end masses keep the A1/B2 blocks;\n"
      "  unequal ones (HDO) are solved as one block on the full R1 x R2 grid, every\n"
      "  level A', labels v1 (O-D stretch, R1), v2 (bend), v3 (O-H stretch, R2) from\n"
      "  local stretch states; --save-states and --svg-wavefunction are for equal\n"
      "  end masses (--check-convergence enlarges R2's grid with R1's). Each\n"
      "  molecule has its own default grids (docs/isotopologues.md); the heading and\n"
      "  the JSON name the molecule, its masses, symmetry group and nuclear spin\n"
      "  weights.\n",
      rovib::isotopologue_names().c_str());
  // The first literal is wrapped in std::string so that the + signs join strings and not pointers.
  // The raw literals do not pass through format, so a percent sign stands for itself, as in "1 %".
  // Inside them a closing parenthesis followed directly by a double quote would end the text
  // early. Limits and defaults quoted in them, such as 12000 cm-1, 20000 steps or J up to 7, are
  // typed in and have to be kept in step with the constants.
  return std::string(R"(Usage: wexla-3d [options]

Computes the J = 0 vibrational levels of water, bend included, on the
built-in surface: a discrete variable representation on the product grid
R1 x R2 x x (Radau distances of the two hydrogens and the cosine of the angle
between them), the same potential-optimized radial grid for both distances,
Gauss-Legendre points in x. The exchange of the hydrogens splits the problem
into a symmetric (A1) and an antisymmetric (B2) block, each solved by the
Lanczos recursion. Prints every level up to --limit above the lowest with its
symmetry, its normal-mode label v1 v2 v3 (symmetric stretch, bend,
antisymmetric stretch), its residual bound and its Lanczos copies.

Options take their value as the next argument or after '=' (--nx 40, --nx=40).

)") + grid +
         "\n" + molecule +
         R"(
Run:
  --limit CM1          report levels up to this energy above the lowest, cm-1,
                       >= 0 (default 12000)
  --max-steps N        cap on the Lanczos steps of each block (default: the
                       solver's, 20000); a block that reaches it before its
                       levels are complete is named on the error stream with
                       how many levels may be missing, and the run ends with
                       exit status 3 after its output
  --bound-max CM1      residual bound below which a level counts as converged,
                       cm-1, > 0 (default: the solver's)
  --threads N          threads of the run, >= 1; the numbers are the same to
                       the last bit for any N. N >= 2: the A1 and B2 blocks run
                       at the same time, A1 (whose limit B2's last checks wait
                       for) on about two thirds of them, B2 on the rest, each
                       with one for its checks from a share of two on, the
                       rest for its Hamiltonian action, at most one per 1e6
                       flops of the action, about 2 nr^3 nx + nr^2 nx^2
                       (threads a block cannot use go to the other). Default:
                       one per core the process may run on (its CPU affinity)
  --check-convergence  repeat the run on the grid enlarged in each direction in
                       turn: radial points (--nr + 6, --nr-primitive in
                       proportion), radial range (--r-min 0.2 lower, --r-max
                       0.5 higher, the points in proportion: the same
                       spacing), angular points (--nx + 8); each level's
                       change in its own column, levels matched in order
                       within their block (see "convergence check" below).
                       Levels moving by more than 0.01 cm-1 are named on the
                       error stream, the largest change closes the table
                       and is written there too. Costs three runs on larger
                       grids
  --save-states DIR     the grid and the eigenvectors of the reported levels
                       as NumPy .npy files in DIR (created if missing), with
                       index.json: the levels, their files and rows, and the
                       layout in words (docs/wexla-3d.md has an example)

Rotation (the rovibrational levels, J > 0):
  --J LIST             the J to solve, 0..7: "3", "0-7", "1,2,5" (ranges going
                       up, no J twice). Each J in both parity blocks, each
                       block the projections k of J on the axis along R2 (the
                       Wang combinations of +-k), the full R1 x R2 grid of the
                       options and --nx angular points per k (at most 121 - J);
                       every level up to --limit above the J = 0 ground level,
                       whose block is solved first even when 0 is not listed.
                       The table gives J, parity, C2v(M) symmetry, ortho/para,
                       the vibrational parent v1 v2 v3, J_KaKc, the energy,
                       the energy above the J = 0 ground and the bound; --csv
                       the header J,parity,symmetry,spin,v1,v2,v3,Ka,Kc,
                       energy_cm1,above_ground_cm1,bound_cm1,uncertain,copies,
                       weight,uncertain_reason; --json the same fields. Not
                       with --check-convergence, --save-states, --svg-spectrum
                       or --svg-wavefunction
  --states FILE        with --J: the states file, one line per level by
                       energy: id, energy above the J = 0 ground (cm-1, 6
                       decimals), degeneracy (spin weight, water's ortho 3 and
                       para 1, the molecule's own: D2O ortho 6, para 3, HDO 6;
                       times 2J + 1), J, parity, symmetry, v1 v2 v3, Ka, Kc
  --svg-ladders FILE   with --J: the rotational ladder of each vibrational
                       state, J across, energy up, each level labelled J_KaKc,
                       ortho and para in two colours
  Labels: the parent by projection on zero-order products whose bend part is
  solved in each k block's own angular basis, the weights summed over the k
  blocks, each parent taking one level per k of the block; within one J,
  parity and parent the levels in ascending energy take the asymmetric-top
  order of Ka - Kc with (-1)^Kc the parity; the exchange character
  (-1)^(v3 + Ka + Kc) (odd: ortho, even: para; for D2O, whose deuterons
  are bosons, even: ortho) and with the parity the symmetry A1 (+ +), A2
  (+ -), B1 (- -), B2 (- +); without exchange symmetry (HDO) A' (+) or A''
  (-), neither ortho nor para. Uncertain ("?") as at J = 0, where the
  parents' rotational stacks overlap.

Output (the table on standard output unless --csv or --json):
  --csv                CSV, the header
                       number,energy_cm1,above_lowest_cm1,symmetry,v1,v2,v3,
                       bound_cm1,copies,uncertain,weight,v1_2,v2_2,v3_2,
                       weight2,uncertain_reason,mean_r1_bohr,mean_r_oh_bohr,
                       mean_theta_deg,mean_r_hh_bohr (the last four: the
                       geometry below)
  --json               the same fields as JSON, with the grid, the runs, what
                       the numbers depend on (version, masses, cm-1 per
                       hartree, the solver's settings), the weights on the
                       grid's edges, the memory estimate and the warnings
  --svg-spectrum FILE  stick spectrum: A1 up, B2 down, each stick labelled
                       v1 v2 v3
  --svg-wavefunction N[=FILE]
                       |psi|^2 of level N on (R1, R2) summed over the angle,
                       and on the symmetric stretch R1 = R2 against the angle
                       (beside it for B2 levels, which vanish there), with the
                       nodes of psi and the axes zoomed to where |psi|^2 is;
                       written to FILE, by default "wavefunction-N.svg"; may
                       repeat. A level beyond those found is refused, with
                       exit status 2, after the table and the other pictures
  --help               this text
  --version            the program's version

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
           antisymmetric one.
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
           grid, the grid does not hold the level (below). The label is then
           the rule's best guess.
  grid     After the run, on the error stream, naming the levels and what to
           enlarge, their labels uncertain ("grid"): a lowest level more than
           1 % from water's zero-point energy on this surface, 4634.8 cm-1
           (every level); levels above the ceiling; levels above the energy
           at which a stretch along one distance reaches within 0.2 bohr of
           the range's ends; levels with more than 10 % of |psi|^2 on the
           first and last radial points of either distance, or more than 20 %
           on the first and last angular points.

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
Lanczos vectors, up to 512 MB per block; twice the eigenvectors of the levels
expected below the limit (a harmonic count of water's levels, a little above
the true one) and their coefficients; six copies of the grid (nr^2 nx values
of 8 bytes) and 64 MB for the program. A run whose estimate, with 8 MB of
stack per thread, exceeds the machine's memory (MemTotal), or the
address-space limit (ulimit -v) when one is set and smaller, is refused
before the work.

Exit status: 0 a complete run; 2 a bad option or output, refused before any
work with one line naming the option (an unknown option, a malformed number,
a value given twice, a grid size below 2 or above its capacity, a radial
range or ceiling that cannot hold the molecule or a limit above the cap, a
run beyond the memory, two outputs that are one file or an output that is
the standard output, a picture file that cannot be opened), or a picture of
a level beyond those found, after the output; 3 a run that did not do all it
was asked: a block stopped at --max-steps, no level found, a grid that does
not hold the levels (above); its output is written and the error stream says
what is missing.
)";
}

}  // namespace wexla::app3d
