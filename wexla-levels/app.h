#pragma once
// One run of wexla-levels, from parsed options to the output.
//
// Reads the report and the coefficient file, checks that they belong to the same
// run (cross_check.h), builds the table (level_table.h), writes the requested SVG
// pictures first (each a checked OutputFile; both opened before either is
// replaced) and then the table, CSV or JSON to `out`. Refuses (io_error) to
// write a picture over the report, the coefficient file or the other picture,
// and a convergence diagram of more work than kMostDiagramWork (convergence.h:
// an emax far above the levels). Returns the exit status, 0; failures end through
// Fatal (status 2).
#include "common/line_sink.h"
#include "wexla-levels/options.h"

namespace wexla {

int run_levels(const Options& options, LineSink& out);

}  // namespace wexla
