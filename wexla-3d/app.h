#pragma once
// One run of wexla-3d, from parsed options to the output.
//
// complete_bdata(); the basis (rovib/basis.h) of the options; the A1 and B2
// block Hamiltonians; the Lanczos solver (lanczos/solver.h) on both blocks, A1
// its block 0, every level up to the limit above the lowest with its vector;
// the labels (assignment/normal_modes.h, by projection on zero-order products); the pictures asked for (each a
// checked OutputFile) and then the table, CSV or JSON to `out`.
// A level number of --svg-wavefunction beyond the levels found ends the run
// through io_error before any file is written. Returns the exit status, 0;
// failures end through Fatal.
#include "common/line_sink.h"
#include "wexla-3d/options.h"

namespace wexla::app3d {

int run(const Options& options, LineSink& out);

}  // namespace wexla::app3d
