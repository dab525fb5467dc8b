#pragma once
// The table of levels of a wexla-3d run as a spectroscopist reads it.
//
//   header: the grid, the ceiling and the limit of the run, a line "note:"
//     for each thing the grid was not checked for (grid_rule.h), the label
//     rule
//   one line per level: number, energy (cm-1), above the lowest (cm-1),
//     symmetry A1/B2, v1 v2 v3 (a "?" mark when the label is uncertain),
//     residual bound (cm-1), Lanczos copies merged
//   closing lines: how many levels of each block and how many uncertain
//     labels; the steps and matrix-vector products of each block, marked
//     where a block reached the step cap before its check was complete
// With a convergence check the heading states the enlargements, each row
// ends with its changes on the enlarged grids (d(nr), d(range), d(nx), cm-1;
// "-" where the level has no partner or the direction was not enlarged) and
// a last line gives the largest change (convergence_summary).
// The columns widen for a field longer than their width (a quantum number of
// 100, an energy of 1e9 cm-1: output/text_columns.h), so that no two fields
// run together; at their widths the lines are
//   " %5d %17.6f %19.6f  %-3s  %3d%3d%3d %-2s %13.1e %7d" (+ " %10s" per change)
// The warnings of the run go to the error stream, not into the table.
#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "assignment/expectation.h"
#include "assignment/normal_modes.h"
#include "common/line_sink.h"
#include "rovib/basis.h"
#include "rovib/block.h"
#include "rovib/isotopologues.h"
#include "wexla-3d/convergence.h"
#include "wexla-3d/provenance.h"

namespace wexla::app3d {

// The weight of a level's |psi|^2 on the grid's edges: the points with R1
// or R2 at the first or last radial point, and those at the first or last
// angular point.
struct EdgeWeights {
  double radial = 0;
  double angular = 0;
};

struct LevelRow {
  int number = 0;  // 1, 2, ... in ascending energy, both blocks
  double energy_cm1 = 0;
  double above_lowest_cm1 = 0;  // energy - energy of level 1
  rovib::Block block = rovib::Block::a1;
  assignment::Label label;
  double bound_cm1 = 0;           // residual bound
  int copies = 0;                 // Lanczos copies merged into the level
  assignment::Geometry geometry;  // <R1>, <r_OH>, <theta>, <r_HH> (CSV and JSON only)
  EdgeWeights edge;               // (JSON only)
};

struct BlockSummary {
  rovib::Block block = rovib::Block::a1;
  int steps = 0;
  int matvecs = 0;
  bool converged = false;
  int unexplained = 0;  // at the last check: values below the limit that no level explains
};

struct Table {
  rovib::BasisParameters basis;  // nr: R1's points
  // The molecule (water unless chosen): any other is named in the heading
  // with its masses, group and spin weights; unequal end masses have R2's
  // own points and one block, A'.
  rovib::Isotopologue molecule = *rovib::find_isotopologue("H2O");
  int nr2 = 0;           // R2's points when the end masses differ
  double limit_cm1 = 0;  // levels up to this above the lowest
  // What the grid was not checked for (grid_notes of grid_rule.h); empty
  // for a default grid within the checked limits.
  std::vector<std::string> grid_notes;
  std::vector<LevelRow> rows;
  std::array<BlockSummary, 2> runs;  // A1, B2; or A' alone (blocks 1)
  int blocks = 2;
  Provenance provenance;  // version, constants, solver settings (JSON only)
  // --check-convergence: each level's change on the enlarged grids.
  std::optional<ConvergenceCheck> convergence;
  double memory_estimate_bytes = 0;  // what the run may take at most (memory_estimate.h; JSON only)
  // What the run says about itself (diagnosis.h): the warnings of the error
  // stream, and whether it did all it was asked (JSON only).
  std::vector<std::string> warnings;
  bool complete = true;
  // No wall time: the same input gives the same bytes (the terminal progress
  // shows the elapsed time).
};

// The solved blocks of runs.
inline std::span<const BlockSummary> solved_runs(const Table& t) {
  return std::span<const BlockSummary>(t.runs).first(static_cast<std::size_t>(t.blocks));
}

void write_table(const Table& table, LineSink& out);

// The molecule's spin weights in words: "even 6, odd 3", "6 for every level",
// "not known".
std::string spin_weight_text(const rovib::Isotopologue& molecule);

// The heading's line of a molecule other than water: " molecule: HDO,
// masses ... u (atom 1, O, atom 3), symmetry group ..., nuclear spin weights
// ..." (spin_weight_text).
std::string molecule_line(const rovib::Isotopologue& molecule);

// "v1 v2 v3", with " ?" behind an uncertain label.
std::string label_text(const assignment::Label& label);

}  // namespace wexla::app3d
