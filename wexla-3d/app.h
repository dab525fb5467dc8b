#pragma once
// One run of wexla-3d, from parsed options to the output: the library's run
// (problem/run.h) driven with the options.
//
// After --help and --version (answered at once): --svg-wavefunction for a
// problem without the half grids it is drawn on is refused; the run's problem is made and refused before any work when
// its grid cannot hold the molecule or its memory estimate exceeds what the
// machine or the process may take (problem/checks.h, problem/memory.h);
// every output is opened (outputs.h). A refusal ends the run through Fatal
// with nothing written. Then the work (problem::Run::solve), its progress on
// a terminal (progress.h), the saved states written block by block as the
// blocks finish and moved into place at its end. Then written in this order:
// the pictures, the states file and the ladders, then the table, CSV or JSON to
// `out`, the warnings to `messages` ("wexla-3d: " before each). Then a
// --svg-wavefunction beyond the levels found ends the run through io_error
// (status 2), its picture not written. Returns the exit status: 0, or
// kIncompleteStatus (3) when the run did not do all it was asked; other
// failures end through Fatal. The constants record must have been completed
// (complete_bdata, once in main).
#include "common/line_sink.h"
#include "wexla-3d/options.h"

namespace wexla::app3d {

int run(const Options& options, LineSink& out, LineSink& messages);

}  // namespace wexla::app3d
