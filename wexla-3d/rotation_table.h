#pragma once
// The rovibrational levels of a rotational run (rotation_run.h) as a table,
// CSV and JSON, and as the rows of the states file and the ladder picture.
//
//   table: a heading (the J of the run, the grid, the limit, the J = 0 ground
//     level, the label rule), then one line per level in ascending energy
//     (all J together):
//       J, parity (+/-), C2v(M) symmetry, ortho/para, v1 v2 v3, J_KaKc
//       ("?" behind an uncertain label), energy (cm-1), above the J = 0
//       ground (cm-1), residual bound (cm-1)
//     and closing lines: the levels of each J, the uncertain labels, the
//     steps and matrix-vector products of each (J, parity) block, marked
//     where a block reached the step cap before its check was complete.
//   CSV: the header
//       J,parity,symmetry,spin,v1,v2,v3,Ka,Kc,energy_cm1,above_ground_cm1,
//       bound_cm1,uncertain,copies,weight,uncertain_reason
//     parity + or -, symmetry A1/A2/B1/B2, spin ortho/para, uncertain yes/no,
//     weight the summed weight of the level on its parent.
//   JSON: the same fields per level, with the program, the constants, the
//     solver's settings, the grid, the limit and ground level, the runs of the
//     blocks, the memory estimate, completeness and warnings.
// Numbers in the CSV and JSON are the shortest round-trip form.
#include <string>
#include <vector>

#include "common/line_sink.h"
#include "output/ladder_svg.h"
#include "output/states_file.h"
#include "rovib/basis.h"
#include "rovib/isotopologues.h"
#include "wexla-3d/provenance.h"
#include "wexla-3d/rotation_run.h"

namespace wexla::app3d {

struct RotationTable {
  rovib::BasisParameters basis;  // the grid (nx per projection k; nr: R1's points)
  // The molecule (water unless chosen): any other is named in the heading and
  // the JSON; unequal end masses have R2's own points.
  rovib::Isotopologue molecule = *rovib::find_isotopologue("H2O");
  int nr2 = 0;
  std::vector<int> js;   // the J listed, ascending
  double limit_cm1 = 0;  // levels up to this above the J = 0 ground level
  std::vector<std::string> grid_notes;
  RotationalRun run;
  Provenance provenance;
  double memory_estimate_bytes = 0;
  std::vector<std::string> warnings;
  bool complete = true;
};

// "0-3", "1,2,5", "0-2,5".
std::string j_list_text(const std::vector<int>& js);
// "1_01" of a level.
std::string rotational_label_text(const RotationalLevel& level);

void write_rotation_table(const RotationTable& table, LineSink& out);
void write_rotation_csv(const RotationTable& table, LineSink& out);
void write_rotation_json(const RotationTable& table, LineSink& out);

// The level's nuclear spin weight (water: ortho 3, para 1; D2O: ortho 6,
// para 3; HDO 6; 0 when not known).
int spin_weight(const RotationalLevel& level);
// "water", or the molecule's name.
std::string molecule_text(const rovib::Isotopologue& molecule);
// The levels for the states file and the ladder picture.
std::vector<output::StateLevel> state_levels(const RotationTable& table);
std::vector<output::LadderLevel> ladder_levels(const RotationTable& table);

// The warnings of the run: a block stopped at the step cap (named by J and
// parity, with its levels found and at least how many may be missing), or no
// level found (a note: the run did what it was asked). Sets complete = false
// for a block at the cap.
void diagnose_rotation(RotationTable& table);

}  // namespace wexla::app3d
