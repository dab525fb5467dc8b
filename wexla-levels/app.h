#pragma once
// One run of wexla-levels, from parsed options to the output.
//
// Reads the report and the coefficient file, checks that they belong to the same
// run (cross_check.h), builds the table (level_table.h), writes the requested SVG
// pictures first (each a checked OutputFile; both opened before either is
// replaced, and moved into place together) and then the table, CSV or JSON to `out`. Refuses (io_error,
// status 2) before reading anything two pictures that are one file, a picture
// that is the standard output or the error stream (common/file_identity.h)
// or one of the inputs; and a convergence diagram of more work than
// kMostDiagramWork (convergence.h: an emax far above the levels). Returns the
// exit status: 0, or kIncompleteStatus (3) when the table holds no level,
// once everything is written and `messages` says why ("wexla-levels: no
// converged level below ..."); failures end through Fatal (status 2).
#include "common/line_sink.h"
#include "wexla-levels/options.h"

namespace wexla {

int run_levels(const Options& options, LineSink& out, LineSink& messages);

}  // namespace wexla
