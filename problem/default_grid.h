#pragma once
// The default grid of a molecule for a --limit, and what a run's grid was
// checked for.
//
// Every level up to --limit above the lowest moves by less than kConvergedCm1
// (with a factor 2 in hand: at most 0.005) when its default grid is enlarged
// in any direction: radial points, primitive sine points, radial range,
// angular points, ceiling, and all at once. The study held the highest
// pure-stretch overtones (radial points) and the bend states near the barrier
// to linearity (angular points) at the top of each band; a lower limit reports
// a subset of the same levels on the same grid. Only nr and nx change between
// bands; the rest is rovib::BasisParameters' default (120 sine points in
// (1.0, 3.8) bohr, ceiling 1 hartree):
//
//   --limit (cm-1)       nr   nx
//   up to 16000          26   30
//   16000 to 19000       27   34
//   19000 to 20000       29   34
//   above 20000          29   34   (not checked)
//
// The bands are monotone: a higher limit never takes fewer points.
#include <span>
#include <string>
#include <vector>

#include "problem/convergence.h"
#include "rovib/basis.h"
#include "rovib/isotopologues.h"
#include "rovib/molecule_grid.h"

namespace wexla::problem {

struct GridBand {
  double limit_top_cm1;  // the band covers limits up to this
  int nr;
  int nx;
};

// The bands in ascending limit.
std::span<const GridBand> grid_bands();

// The highest limit any default grid was checked for, cm-1.
double checked_limit_cm1();

// The default grid for `limit_cm1`: rovib::BasisParameters' defaults with nr
// and nx of the first band whose top is at or above the limit (the last band
// beyond them all).
rovib::BasisParameters default_grid(double limit_cm1);

// What the run's grid was not checked for, one sentence each, empty when
// `grid` is at least the default of `limit_cm1` in every direction and the
// limit is within the checked bands. A grid is smaller in a direction when it
// has fewer radial, primitive or angular points, a narrower radial range
// (r-min above or r-max below the default's) or a lower ceiling.
std::vector<std::string> grid_notes(const rovib::BasisParameters& grid, double limit_cm1);

// The other isotopologues: their own bands (measured like water's, the table
// of docs/isotopologues.md), by the family of the molecule's masses: equal end
// masses lighter than 1.5 u take water's (with 32 angular points up to 16000
// cm-1 on an oxygen heavier than 16O: H2-17O, H2-18O), heavier (D2O, D2-18O)
// the D2O bands, unequal ends (HDO, HD-18O) the HDO bands, with nr1 for
// R1 (atom 1, the O-D stretch) and nr2 for R2. A molecule given by its masses
// takes its family's bands, checked only for the named molecules.
struct MoleculeBand {
  double limit_top_cm1;
  int nr1;
  int nr2;  // equal to nr1 for a molecule with exchange symmetry
  int nx;
};

using rovib::MoleculeGrid;

// The bands of the molecule's family, in ascending limit.
std::span<const MoleculeBand> molecule_bands(const rovib::Isotopologue& molecule);

// The default grid of the molecule for `limit_cm1` (for water exactly
// default_grid's, nr2 = nr).
MoleculeGrid default_molecule_grid(const rovib::Isotopologue& molecule, double limit_cm1);

// grid_notes for the molecule: for water exactly grid_notes(grid.basis, ...);
// else the same sentences against the molecule's defaults (--nr1, --nr2 for
// unequal ends), and one for a molecule given by its masses that is none of
// the named ones.
std::vector<std::string> molecule_grid_notes(const rovib::Isotopologue& molecule, const MoleculeGrid& grid,
                                             double limit_cm1);

}  // namespace wexla::problem
