#pragma once
// What a run tells as it goes, for a status line or a log: its stages, each
// block's progress, and the warnings and notes it has before its table is
// out. The calls come one at a time (a block's progress from the solver's
// threads, serialised there); the default ignores them all.
#include <string_view>

#include "problem/problem.h"

namespace wexla::problem {

// Where a run stands after a finished block.
struct RunProgress {
  BlockKey key;     // the block just finished
  int done = 0;     // blocks finished
  int blocks = 0;   // of the problem's blocks
  int levels = 0;   // levels found so far
  double work = 0;  // the estimated share of the run's work done, 0 .. 1 (work_estimate of problem.h)
};

class Observer {
public:
  virtual ~Observer() = default;
  // A stage of the run: "building the grid", "labelling the levels".
  virtual void stage(std::string_view /*what*/) {}
  // Block `key` at its Lanczos step `step` with `converged_levels` levels.
  virtual void step(const BlockKey& /*key*/, int /*step*/, int /*converged_levels*/) {}
  // A block finished (solved, labelled, delivered), in the problem's order.
  virtual void finished(const RunProgress& /*progress*/) {}
  // A warning: something the user should act on.
  virtual void warn(std::string_view /*text*/) {}
  // A note: what the run found.
  virtual void note(std::string_view /*text*/) {}
};

}  // namespace wexla::problem
