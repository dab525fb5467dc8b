#pragma once
// The table of levels in machine-readable form. Numbers are written in their
// shortest form that reads back to the same double, so both formats round-trip.
//
// CSV (one header line, one row per level):
//   number,energy_cm1,above_lowest_cm1,symmetry,v1,v2,v3,bound_cm1,copies,uncertain
// symmetry "A1" or "B2", uncertain "yes" or "no"; a value that is not finite
// is left empty.
//
// JSON, one object:
//   {"grid": {"nr_primitive", "r_min_bohr", "r_max_bohr", "nr", "nx",
//             "ceiling_hartree"},
//    "limit_cm1": ...,
//    "levels": [{"number", "energy_cm1", "above_lowest_cm1", "symmetry", "v1",
//                "v2", "v3", "bound_cm1", "copies", "uncertain" (true/false),
//                "edge_weight_radial", "edge_weight_angular"}, ...],
//    "runs": [{"symmetry", "steps", "matvecs", "converged"}, ...],
//    "memory_estimate_bytes": what the run may take at most (memory_estimate.h),
//    "complete": false when the run did not do all it was asked (exit status 3),
//    "warnings": [the lines of the error stream about the run, without the
//                 program's name]}
// Strict JSON: a value that is not finite is written as null.
#include "common/line_sink.h"
#include "wexla-3d/table.h"

namespace wexla::app3d {

void write_csv(const Table& table, LineSink& out);
void write_json(const Table& table, LineSink& out);

}  // namespace wexla::app3d
