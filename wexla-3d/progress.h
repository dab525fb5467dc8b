#pragma once
// Progress of a run on the error stream, only when that is a terminal: one
// status line (output/status_line.h) rewritten in place (the stage, or a
// block's Lanczos step and levels converged, with the elapsed seconds),
// cleared at the end. Nothing is written otherwise, so logs and pipes get the
// table alone. Warnings and notes go to the same stream, terminal or not,
// each on a line of its own.
#include <chrono>
#include <cstdio>
#include <string_view>

#include "output/status_line.h"
#include "problem/observer.h"

namespace wexla::app3d {

class Progress final : public problem::Observer {
public:
  using Clock = std::chrono::steady_clock;
  // enabled: normally output::stderr_is_terminal(); `start` the run's start,
  // from which the seconds are counted.
  explicit Progress(bool enabled, Clock::time_point start = Clock::now(), std::FILE* stream = stderr)
      : stream_(stream), line_(stream, enabled), start_(start) {}
  ~Progress() override { finish(); }
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  // " wexla-3d: building the grid, 0.4 s".
  void stage(std::string_view what) override;
  // " wexla-3d: A1 block, Lanczos step 250, 12 levels converged, 1.3 s".
  void step(const problem::BlockKey& key, int step, int converged_levels) override;
  // "wexla-3d: warning: <text>" on a line of its own, below a cleared status
  // line; written whether the stream is a terminal or not.
  void warn(std::string_view text) override;
  // "wexla-3d: <text>" likewise.
  void note(std::string_view text) override;
  // Clears the line.
  void finish() { line_.clear(); }

private:
  double seconds() const { return std::chrono::duration<double>(Clock::now() - start_).count(); }
  std::FILE* stream_;
  output::StatusLine line_;
  Clock::time_point start_;
};

}  // namespace wexla::app3d
