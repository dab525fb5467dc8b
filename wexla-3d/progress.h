#pragma once
// Progress of a run on the error stream, only when that is a terminal: one
// status line (output/status_line.h) rewritten in place (block, Lanczos step,
// levels converged, elapsed seconds), cleared at the end. Nothing is written
// otherwise, so logs and pipes get the table alone. Warnings go to the same
// stream, terminal or not, each on a line of its own.
#include <cstdio>
#include <string_view>

#include "output/status_line.h"
#include "rovib/block.h"

namespace wexla::app3d {

class Progress {
public:
  // enabled: normally output::stderr_is_terminal().
  explicit Progress(bool enabled, std::FILE* stream = stderr) : stream_(stream), line_(stream, enabled) {}
  ~Progress() { finish(); }
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  void update(rovib::Block block, int step, int converged_levels, double seconds);
  // A stage of the run ("building the grid").
  void stage(const char* what, double seconds);
  // Clears the line.
  void finish() { line_.clear(); }
  // "wexla-3d: warning: <text>" on a line of its own, below a cleared status
  // line; written whether the stream is a terminal or not.
  void warn(std::string_view text);
  // "wexla-3d: <text>" likewise.
  void note(std::string_view text);

private:
  std::FILE* stream_;
  output::StatusLine line_;
};

}  // namespace wexla::app3d
