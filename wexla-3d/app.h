#pragma once
// One run of wexla-3d, from parsed options to the output.
//
// Before any work: the grid checks (grid_checks.h), the memory estimate
// against the machine's memory (memory_estimate.h), every output opened
// (outputs.h: the pictures, the folder of --save-states); a refusal ends the
// run through Fatal with nothing written. Then complete_bdata(); the notes on
// a grid that its limit's default was not checked for (grid_rule.h); the basis
// (rovib/basis.h) of the options; the A1 and B2 blocks by the Lanczos solver
// (solve.h), every level up to the limit above the lowest with its vector; the
// labels (assignment/normal_modes.h, by projection on zero-order products), the
// geometry (assignment/expectation.h) and the weights on the grid's edges;
// with --check-convergence the run on the enlarged grids
// (check_convergence.h); what the run says about itself (diagnosis.h,
// grid_checks.h). Written in this order: the pictures and the saved states,
// the table, CSV or JSON to `out`, the warnings to `messages` ("wexla-3d: "
// before each). Then a --svg-wavefunction beyond the levels found ends the
// run through io_error (status 2), its picture not written. Returns the exit
// status: 0, or kIncompleteStatus (3) when the run did not do all it was
// asked; other failures end through Fatal.
#include "common/line_sink.h"
#include "wexla-3d/options.h"

namespace wexla::app3d {

int run(const Options& options, LineSink& out, LineSink& messages);

}  // namespace wexla::app3d
