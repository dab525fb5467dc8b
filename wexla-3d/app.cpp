/*
 * Drives one calculation from options to exit status. A single problem::Run carries the state:
 * Outputs attaches to it before the solve and reads its results afterwards.
 */
#include "wexla-3d/app.h"

#include <chrono>
#include <string>
#include <utility>

#include "common/fatal.h"
#include "common/machine_memory.h"
#include "output/status_line.h"
#include "problem/run.h"
#include "wexla-3d/export.h"
#include "wexla-3d/outputs.h"
#include "wexla-3d/progress.h"
#include "wexla-3d/provenance.h"

namespace wexla::app3d {

int run(const Options& o, LineSink& out, LineSink& messages) {
  if (answer_standard_options(o, "wexla-3d", help_text, out)) return 0;
  // Taken before the set-up, so the start handed to Progress covers that too.
  const Progress::Clock::time_point start = Progress::Clock::now();
  refuse_unavailable_outputs(o);
  problem::Run run(run_request(o), memory_ceiling());
  Outputs outputs(o, run.problem());
  // Must precede solve, during which finished blocks are handed over.
  outputs.deliver(run);

  Progress progress(output::stderr_is_terminal(), start);
  run.solve(progress);
  progress.finish();

  const problem::Table& table = run.table();
  outputs.write(run);
  write_listing(table, provenance_of(o), o.format, out);
  for (const std::string& w : table.warnings) messages.line("wexla-3d: " + w);
  // Kept last because it can end the run: listing and warnings are already out.
  outputs.refuse_missing_levels(table);
  return table.complete ? 0 : kIncompleteStatus;
}

}  // namespace wexla::app3d
