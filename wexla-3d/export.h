#pragma once
// The table of levels in machine-readable form. Numbers are written in their
// shortest form that reads back to the same double, so both formats round-trip.
//
// CSV (one header line, one row per level):
//   number,energy_cm1,above_lowest_cm1,symmetry,v1,v2,v3,bound_cm1,copies,uncertain,
//   weight,v1_2,v2_2,v3_2,weight2,uncertain_reason
// symmetry "A1" or "B2", uncertain "yes" or "no"; weight the level's weight on
// its label's product, v1_2 v2_2 v3_2 the second label (empty when there is
// none) and weight2 its weight; uncertain_reason the reasons of an uncertain
// label separated by blanks ("weight", "mixed", "resolved", "stretch",
// "leftover"; assignment/projection.h), empty for a certain one. A value that
// is not finite is left empty.
//
// JSON, one object:
//   {"grid": {"nr_primitive", "r_min_bohr", "r_max_bohr", "nr", "nx",
//             "ceiling_hartree"},
//    "limit_cm1": ...,
//    "levels": [{"number", "energy_cm1", "above_lowest_cm1", "symmetry", "v1",
//                "v2", "v3", "bound_cm1", "copies", "uncertain" (true/false),
//                "weight", "v1_2", "v2_2", "v3_2" (null without a second
//                label), "weight2", "uncertain_reason" (as in the CSV)}, ...],
//    "runs": [{"symmetry", "steps", "matvecs", "converged"}, ...]}
// Strict JSON: a value that is not finite is written as null.
#include "common/line_sink.h"
#include "wexla-3d/table.h"

namespace wexla::app3d {

void write_csv(const Table& table, LineSink& out);
void write_json(const Table& table, LineSink& out);

}  // namespace wexla::app3d
