#pragma once
// The command-line options that choose the molecule and the grids of its two
// distances, as entries of the program's option table (common/option_table.h,
// section "Molecule"):
//   --isotopologue NAME   one of rovib::named_isotopologues() (case as
//                         written); default H2O
//   --masses M1,M2,M3     atom 1, the oxygen, atom 3, in u: three finite
//                         numbers separated by commas, the end atoms within
//                         rovib::kEndMassRange, the central one within
//                         rovib::kCentralMassRange; the named molecule of
//                         exactly these masses if there is one
//   --nr1 N, --nr2 N      the optimized points of R1 (atom 1) and R2 (atom 3)
//                         of a molecule with unequal end masses; --nr sets
//                         both unless one of these is given
// Refused by command_line_error (status 2, before any work): an unknown name
// (the names listed), malformed or wrong-count masses, a mass of 0 or below
// or outside its range (naming the mass and the range),
// --isotopologue with --masses, --nr1/--nr2 for a molecule with exchange
// symmetry (its one grid is --nr), a size out of range.
#include <optional>
#include <vector>

#include "common/option_table.h"
#include "rovib/isotopologues.h"

namespace wexla::app3d {

struct MoleculeChoice {
  rovib::Isotopologue molecule = *rovib::find_isotopologue("H2O");
  bool named = false, masses = false;  // which option chose it
  std::optional<int> nr1, nr2;
};

// The table's entries of the options above, reading into `choice`.
std::vector<Option> molecule_options(MoleculeChoice& choice);

// The relations checked once every option is read.
void check_molecule_choice(const MoleculeChoice& choice);

}  // namespace wexla::app3d
