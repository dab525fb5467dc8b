/*
 * Defines the command-line options that choose a molecule and its radial grid sizes, and the check
 * of how they combine. Each option's reader validates its own text and stores the result in one
 * shared choice, together with a flag telling which option set the molecule. Conflicts between
 * options are left to check_molecule_choice, which has to run after all of them have been read,
 * because a single reader cannot know what follows on the command line.
 */
#include "app3d/molecule_options.h"

#include <array>
#include <string>

#include "common/excerpt.h"
#include "output/format_string.h"
#include "rovib/basis.h"

namespace wexla::app3d {
namespace {

// "M1,M2,M3": three masses in u, each a finite number above 0.
std::array<double, 3> masses_of(const OptionReader& r, std::string_view text) {
  // The parts are views into the argument's text, not copies, so that text must outlive this
  // function's use of them.
  std::array<std::string_view, 3> parts;
  std::size_t count = 0, start = 0;
  // Stops at the end of the text or after three parts. "2,16,1" leaves at the third part with
  // count 3; "2,16" leaves with 2; in "2,16,1,1" a comma follows the third part, so count becomes
  // 4 and the input is refused without writing past the array. A trailing comma counts as a fourth
  // part too.
  while (count < 3) {
    const std::size_t comma = text.find(',', start);
    parts[count++] = text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
    if (count == 3) count = 4;  // a fourth mass
  }
  if (count != 3) {
    command_line_error("--masses: " + excerpt(text) +
                       ", expected three masses in u separated by commas (atom 1, the oxygen, atom 3), "
                       "for example 2.01410177812,15.99491461956,1.00782503207");
  }
  std::array<double, 3> m{};
  for (std::size_t i = 0; i < 3; ++i) {
    m[i] = r.real(parts[i]);
    // Written as a negation so that NaN, for which every comparison is false, is refused as well.
    if (!(m[i] > 0)) {
      command_line_error("--masses: " + excerpt(parts[i]) + " (mass " + std::to_string(i + 1) +
                         " of 3), expected a mass above 0 u");
    }
  }
  // A second pass, so a mass that is not above 0 is reported first, wherever it stands, before any
  // complaint about ranges. Index 1 is the central atom and has its own range; the two ends share
  // the other.
  for (std::size_t i = 0; i < 3; ++i) {
    const bool central = i == 1;
    const rovib::MassRange range = central ? rovib::kCentralMassRange : rovib::kEndMassRange;
    if (!range.contains(m[i])) {
      command_line_error(
          "--masses: " + excerpt(parts[i]) + " (mass " + std::to_string(i + 1) + " of 3, " +
          (central  ? "the central atom"
           : i == 0 ? "atom 1"
                    : "atom 3") +
          "), expected " + (central ? "the central mass" : "an end mass") +
          output::format(" from %g to %g u: the grids hold no others (docs/isotopologues.md)", range.lo, range.hi));
    }
  }
  return m;
}

}  // namespace

// The readers keep a reference to the choice and write to it when the options are parsed, so it
// must outlive the returned list.
std::vector<Option> molecule_options(MoleculeChoice& c) {
  using R = const OptionReader&;
  using V = const OptionValue&;
  const ValueRange sizes = ValueRange::between(2, rovib::kMaxRadial);
  std::vector<Option> t;
  t.push_back(Option("--isotopologue")
                  .text("NAME")
                  .help("the molecule by name, case as written (HDO has D as\n"
                        "atom 1), default H2O; the names:\n" +
                        rovib::isotopologue_names())
                  .section("Molecule")
                  .reads([&c](R, V v) {
                    const rovib::Isotopologue* m = rovib::find_isotopologue(v.text);
                    if (m == nullptr) {
                      command_line_error("--isotopologue: " + excerpt(v.text) + ", expected one of " +
                                         rovib::isotopologue_names() + " (or --masses M1,M2,M3)");
                    }
                    // The code after the error above relies on that call not returning, as m would
                    // be null here.
                    c.molecule = *m;
                    c.named = true;
                  }));
  t.push_back(Option("--masses")
                  .text("M1,M2,M3")
                  .help(output::format("any molecule: the masses of atom 1, the oxygen and atom\n"
                                       "3 in u (the named one of exactly these masses is that\n"
                                       "molecule), the end atoms from %g to %g u, the central\n"
                                       "one from %g to %g u: the grids hold no others. Not\n"
                                       "with --isotopologue",
                                       rovib::kEndMassRange.lo, rovib::kEndMassRange.hi, rovib::kCentralMassRange.lo,
                                       rovib::kCentralMassRange.hi))
                  .section("Molecule")
                  .reads([&c](R r, V v) {
                    const std::array<double, 3> m = masses_of(r, v.text);
                    // The three masses may match a named molecule, yet the flag set is still
                    // masses, so giving both options is refused even when they agree.
                    c.molecule = rovib::isotopologue_of_masses(m[0], m[1], m[2]);
                    c.masses = true;
                  }));
  t.push_back(Option("--nr1")
                  .integer("N", sizes, "a radial grid size from {lo} to {hi}")
                  .help("unequal end masses only: the optimized points of R1\n"
                        "(atom 1), {lo}..{hi}, its grid with its own mass and\n"
                        "reference potential; --nr sets both R1's and R2's")
                  .section("Molecule")
                  .reads([&c](R, V v) { c.nr1 = v.integer; }));
  t.push_back(Option("--nr2")
                  .integer("N", sizes, "a radial grid size from {lo} to {hi}")
                  .help("likewise the optimized points of R2 (atom 3)")
                  .section("Molecule")
                  .reads([&c](R, V v) { c.nr2 = v.integer; }));
  return t;
}

void check_molecule_choice(const MoleculeChoice& c) {
  if (c.named && c.masses) {
    command_line_error("--isotopologue and --masses both choose the molecule: expected one of them");
  }
  // With equal end masses a separate size for either distance has no meaning. If both sizes were
  // given, the message names --nr1 only.
  if (c.molecule.symmetric() && (c.nr1 || c.nr2)) {
    command_line_error(std::string(c.nr1 ? "--nr1" : "--nr2") + ": " + c.molecule.name +
                       " has equal end masses and one radial grid for both distances: expected --nr");
  }
}

}  // namespace wexla::app3d
