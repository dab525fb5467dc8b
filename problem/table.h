#pragma once
// The result of a run: one table of levels, whatever the kind of problem,
// from which every output is written. A J = 0 run's rows carry the geometry
// and the weights on the grid's edges; a rotational run's the rotational
// columns (J_KaKc, symmetry, nuclear spin).
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "assignment/expectation.h"
#include "assignment/projection.h"
#include "assignment/rotational_labels.h"
#include "linelist/partition.h"
#include "problem/convergence.h"
#include "problem/problem.h"

namespace wexla::problem {

// The weight of a level's |psi|^2 on the grid's edges: the points with R1
// or R2 at the first or last radial point, and those at the first or last
// angular point.
struct EdgeWeights {
  double radial = 0;
  double angular = 0;
};

struct LevelRow {
  int number = 0;  // 1, 2, ... in ascending energy, every block
  int block = 0;   // the problem's block (its index)
  int column = 0;  // the level's place among its block's levels, ascending energy (finished_block.h)
  BlockKey key;    // of that block: J, parity, exchange block
  double energy_cm1 = 0;
  double above_lowest_cm1 = 0;  // above the lowest level (a rotational run: the J = 0 ground level)
  double bound_cm1 = 0;         // residual bound
  int copies = 0;               // Lanczos copies merged into the level
  assignment::Label label;      // v1 v2 v3 (the vibrational parent of a rotating level)
  // "A1", "B2", "A'" at J = 0; in a rotational run C2v(M)'s A1, A2, B1, B2
  // with exchange symmetry, else Cs(M)'s A' (parity +) or A'' (parity -).
  const char* symmetry = "";
  // A rotational run: J_KaKc, the nuclear spin isomer ("ortho", "para", ""
  // without exchange symmetry, "?" with exchange symmetry and weights not
  // known) and spin weight (0 when not known): rovib::nuclear_spin's.
  int ka = 0, kc = 0;
  const char* spin = "";
  int weight = 0;
  // A rotating level of a molecule with exchange symmetry: its class under
  // the exchange of the end atoms from its wavefunction (+1, -1; 0 without
  // the symmetry or at J = 0 of a vibrational run) and <P12> itself.
  int exchange = 0;
  double exchange_value = 0;
  // A J = 0 run: <R1>, <r_OH>, <theta>, <r_HH>, and the edge weights.
  assignment::Geometry geometry;
  EdgeWeights edge;
  bool ortho() const { return std::string_view(spin) == "ortho"; }
  bool para() const { return std::string_view(spin) == "para"; }
};

struct BlockRun {
  Block block;  // the problem's block: key, seed, dimension, listed
  int steps = 0;
  int matvecs = 0;
  bool converged = false;
  int unexplained = 0;  // at the last check: values below the limit that no level explains
  int levels = 0;       // reported
};

struct Table {
  Definition problem;  // the molecule, its grid, the J of a rotational run
  Kind kind = Kind::half_grids;
  double limit_cm1 = 0;        // levels up to this above the lowest
  bool limit_default = false;  // a rotational run's default limit (rotational_limit.h), not given
  double lowest_cm1 = 0;       // the lowest level of block 0 (a rotational run: the J = 0 ground level)
  // What the grid was not checked for (default_grid.h); empty for a default
  // grid within the checked limits.
  std::vector<std::string> grid_notes;
  std::vector<LevelRow> rows;
  std::vector<BlockRun> runs;  // one per block, the problem's order
  // A rotational run: per J, the levels whose labels are uncertain and why.
  std::vector<assignment::MarkCount> marks;
  // The partition function at each temperature asked for (partition.h).
  std::vector<linelist::PartitionSum> partition;
  // --check-convergence: each level's change on the enlarged grids.
  std::optional<ConvergenceCheck> convergence;
  double memory_estimate_bytes = 0;  // what the run may take at most (memory.h)
  // What the run says about itself (checks.h): the warnings of the error
  // stream, and whether it did all it was asked.
  std::vector<std::string> warnings;
  bool complete = true;
  // No wall time: the same input gives the same bytes.

  bool rotational() const { return kind == Kind::rotational; }
  // Equal end masses: the exchange of the end atoms is a symmetry, one radial
  // grid for both distances.
  bool exchange_symmetry() const { return problem.molecule.symmetric(); }
  const rovib::Isotopologue& molecule() const { return problem.molecule; }
  const rovib::BasisParameters& basis() const { return problem.grid.basis; }
  int nr2() const { return problem.grid.nr2; }
  const std::vector<int>& js() const { return problem.js; }
};

// "v1 v2 v3", with " ?" behind an uncertain label.
std::string label_text(const assignment::Label& label);

// "0-3", "1,2,5", "0-2,5": J ascending, runs of consecutive J joined.
std::string j_list_text(std::span<const int> js);

// "1_01" of a rotational level (a comma between Ka and Kc when either has two
// digits: "12_3,10").
std::string rotational_label_text(const LevelRow& row);

}  // namespace wexla::problem
