#pragma once
// One run of wexla-3d, from parsed options to the output.
//
// Before any work: the grid checks (grid_checks.h), the memory estimate
// against the machine's memory (memory_estimate.h), every picture file opened
// (outputs.h); a refusal ends the run through Fatal with nothing written.
// Then complete_bdata(); the basis (rovib/basis.h) of the options; the A1 and
// B2 block Hamiltonians; the Lanczos solver (lanczos/solver.h) on both
// blocks, A1 its block 0, every level up to the limit above the lowest with
// its vector; the labels (assignment/normal_modes.h) and the weights on the
// grid's edges; what the run says about itself (diagnosis.h, grid_checks.h).
// Written in this order: the pictures, the table, CSV or JSON to `out`, the
// warnings to `messages` ("wexla-3d: " before each). Then a --svg-wavefunction
// beyond the levels found ends the run through io_error (status 2), its
// picture not written. Returns the exit status: 0, or kIncompleteStatus (3)
// when the run did not do all it was asked; other failures end through
// Fatal.
#include "common/line_sink.h"
#include "wexla-3d/options.h"

namespace wexla::app3d {

int run(const Options& options, LineSink& out, LineSink& messages);

}  // namespace wexla::app3d
