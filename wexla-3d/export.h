#pragma once
// The table of levels in machine-readable form. Numbers are written in their
// shortest form that reads back to the same double, so both formats round-trip.
//
// The CSV: one header line, one row per level, the columns of
// app3d/columns.h (write_csv there).
//
// A J = 0 run.
// JSON, one object:
//   {"program": {"name": "wexla-3d", "version"},
//    "cm1_per_hartree", "masses_amu": {"H1", "O", "H2"}, "electron_masses_per_amu",
//    "solver": {"max_steps", "bound_max_cm1", "check_every", "check_growth",
//               "merge_tol_cm1", "margin_cm1", "seeds": [A1, B2], "kept_mb"},
//    "grid": {"nr_primitive", "r_min_bohr", "r_max_bohr", "nr", "nx",
//             "ceiling_hartree"},
//    "limit_cm1": ...,
//    "grid_checked": true when the grid is at least the default for the limit
//                    and the limit within the checked bands (problem/default_grid.h),
//    "grid_notes": [what the grid was not checked for, one string each],
//    "levels": [{"number", "energy_cm1", "above_lowest_cm1", "symmetry", "v1",
//                "v2", "v3", "bound_cm1", "copies", "uncertain" (true/false),
//                "weight", "v1_2", "v2_2", "v3_2" (null without a second
//                label), "weight2", "uncertain_reason" (as in the CSV),
//                "mean_r1_bohr", "mean_r_oh_bohr", "mean_theta_deg", "mean_r_hh_bohr",
//                "edge_weight_radial", "edge_weight_angular" (problem/checks.h),
//                with a convergence check "change_nr_cm1", "change_range_cm1",
//                "change_nx_cm1" (null where there is none)}, ...],
//    "runs": [{"symmetry", "steps", "matvecs", "converged"}, ...],
//    with a convergence check "convergence": {"threshold_cm1", "limit_margin_cm1",
//      "enlargements": [{"key", "direction", "enlarged", "what", "grid", "steps",
//      "converged"}, ...], "largest_change_cm1", "largest_level",
//      "largest_direction", "levels_moving": [numbers], "summary"},
//    "memory_estimate_bytes": what the run may take at most (problem/memory.h),
//    "complete": false when the run did not do all it was asked (exit status 3),
//    "warnings": [the lines of the error stream about the run, without the
//                 program's name]}
//
// A rotational run (--J).
//   JSON: the same fields per level, with the program, the constants, the
//     solver's settings, the grid (nx per projection k), the J, the limit
//     ("limit_default": true after it when it is the default of --J) and
//     the ground level, the runs of the blocks ({"J", "parity", "listed",
//     "dim", "seed", "steps", "matvecs", "levels", "converged"}), the memory
//     estimate, completeness and warnings.
// A molecule other than water is named in the JSON ("molecule", below).
// Strict JSON: a value that is not finite is written as null.
#include <span>
#include <string>

#include "app3d/columns.h"
#include "app3d/options.h"
#include "common/line_sink.h"
#include "problem/table.h"
#include "wexla-3d/provenance.h"

namespace wexla::app3d {

void write_json(const problem::Table& table, const Provenance& provenance, LineSink& out);

// The table as --csv or --json ask, else as text (write_table of table.h).
void write_listing(const problem::Table& table, const Provenance& provenance, Options::Format format, LineSink& out);

// The JSON member of a molecule other than water: "molecule": {"name",
// "symmetry_group", "exchange_symmetry", "spin_weights"}: {"even", "odd"}
// with exchange symmetry, {"every_level"} without it (one weight for every
// level), null when not known (rovib::spin_statistics).
std::string molecule_json(const rovib::Isotopologue& molecule);

}  // namespace wexla::app3d
