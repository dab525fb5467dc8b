/*
 * Reads the options that choose a molecule and the sizes of its two radial grids into a
 * MoleculeChoice, then checks how they combine. take_molecule_option looks at one argument,
 * records its value and which option set the molecule, and leaves other arguments to its caller.
 * check_molecule_choice compares the recorded values after the last argument, so the order of the
 * options does not matter.
 */
#include "wexla-3d/molecule_options.h"

#include <array>
#include <string>

#include "common/excerpt.h"
#include "rovib/basis.h"

namespace wexla::app3d {
namespace {

int grid_size(OptionReader& r) {
  const std::string_view text = r.value();
  const int v = r.integer(text);
  if (v < 2 || v > rovib::kMaxRadial) {
    command_line_error(std::string(r.name()) + ": " + excerpt(text) + ", expected a radial grid size from 2 to " +
                       std::to_string(rovib::kMaxRadial));
  }
  return v;
}

// "M1,M2,M3": three masses in u, each a finite number above 0.
std::array<double, 3> masses_of(const OptionReader& r, std::string_view text) {
  std::array<std::string_view, 3> parts;
  std::size_t count = 0, start = 0;
  // Each pass cuts one part off the text. "2,16,1" leaves at the missing comma with count 3 and
  // "2,16" with count 2; in "2,16,1,1" the comma after the third part sets count to 4, so a fourth
  // mass is refused without being read.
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
    // The negated comparison refuses a NaN as well as 0 and negative masses.
    if (!(m[i] > 0)) {
      command_line_error("--masses: " + excerpt(parts[i]) + " (mass " + std::to_string(i + 1) +
                         " of 3), expected a mass above 0 u");
    }
  }
  return m;
}

}  // namespace

bool take_molecule_option(OptionReader& r, MoleculeChoice& c) {
  const std::string_view arg = r.name();
  if (arg == "--isotopologue") {
    const std::string_view text = r.value();
    const rovib::Isotopologue* m = rovib::find_isotopologue(text);
    if (m == nullptr) {
      command_line_error("--isotopologue: " + excerpt(text) + ", expected one of " + rovib::isotopologue_names() +
                         " (or --masses M1,M2,M3)");
    }
    // The dereference relies on command_line_error not returning for an unknown name.
    c.molecule = *m;
    c.named = true;
  } else if (arg == "--masses") {
    const std::array<double, 3> m = masses_of(r, r.value());
    c.molecule = rovib::isotopologue_of_masses(m[0], m[1], m[2]);
    c.masses = true;
  } else if (arg == "--nr1") {
    c.nr1 = grid_size(r);
  } else if (arg == "--nr2") {
    c.nr2 = grid_size(r);
  } else {
    return false;
  }
  return true;
}

void check_molecule_choice(const MoleculeChoice& c) {
  if (c.named && c.masses) {
    command_line_error("--isotopologue and --masses both choose the molecule: expected one of them");
  }
  if (c.molecule.symmetric() && (c.nr1 || c.nr2)) {
    command_line_error(std::string(c.nr1 ? "--nr1" : "--nr2") + ": " + c.molecule.name +
                       " has equal end masses and one radial grid for both distances: expected --nr");
  }
}

}  // namespace wexla::app3d
