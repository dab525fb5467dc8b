#pragma once
// Progress of a run on the error stream, only when that is a terminal: one
// line rewritten in place (block, Lanczos step, levels converged, elapsed
// seconds), cleared at the end. Nothing is written otherwise, so logs and
// pipes get the table alone.
#include <cstdio>

#include "wexla-3d/symmetry.h"

namespace wexla {

class Progress {
public:
  // enabled: normally stderr_is_terminal().
  explicit Progress(bool enabled, std::FILE* stream = stderr) : enabled_(enabled), stream_(stream) {}
  ~Progress() { finish(); }
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  void update(Block block, int step, int converged_levels, double seconds);
  // A line of its own (a stage of the run: "building the grid").
  void stage(const char* what, double seconds);
  // Clears the line.
  void finish();

private:
  bool enabled_;
  std::FILE* stream_;
  bool dirty_ = false;
};

bool stderr_is_terminal();

}  // namespace wexla
