#pragma once
// The table of levels in machine-readable form. Numbers are written in their
// shortest form that reads back to the same double, so both formats round-trip.
// The JSON is strict: a number that is not finite is written null, and text
// (the file names) is well-formed UTF-8, a byte that is not becoming U+FFFD.
//
// CSV (RFC 4180, one header line):
//   kind,number,line,energy_cm1,above_lowest_cm1,symmetry,bound_cm1,copies,weight,partner
// one row per level (kind "level"); with `all` also one row per unconverged value
// below emax (kind "unconverged"; number, symmetry, copies, weight, partner
// empty). partner: the near-coincident A1/B2 partner's number, empty if none.
// `line` is the index i of the report line the value comes from.
//
// JSON, one object:
//   {"report": ..., "coefficients": ..., "kl": ..., "emax_cm1": ...,
//    "bound_max_cm1": ..., "merge_tol_cm1": ..., "a1_min_log10": ...,
//    "b2_max_log10": ..., "pair_gap_cm1": ..., "weight_scale": ...,
//    "unconverged_count": ...,
//    "levels": [{"number", "line", "energy_cm1", "above_lowest_cm1", "symmetry",
//                "bound_cm1", "copies", "weight", "partner" (null if none)}, ...],
//    "unconverged": [{"line", "energy_cm1", "above_lowest_cm1", "bound_cm1"}, ...]}
// "unconverged" is present with `all` only.
#include "common/line_sink.h"
#include "wexla-levels/level_table.h"

namespace wexla {

void write_csv(const LevelTable& table, bool all, LineSink& out);
void write_json(const LevelTable& table, bool all, LineSink& out);

}  // namespace wexla
