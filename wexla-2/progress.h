#pragma once
// Progress of a long eigen step, shown on a terminal.
//
// A QlProgress that rewrites one status line (output/status_line.h) on `out`,
// e.g.
//   "wexla-2: eigenvalues settled 51234 of 131072, 312 s elapsed"
// at most four times a second, starting 0.25 s after the first settled() so
// that a short run shows nothing; the time is counted from that first call.
// end() blanks the line again, so that what follows on the error stream starts
// on a clean line. When `enabled` is false (the program passes
// stderr_is_terminal()) nothing is ever written.
//
// settled() reads the clock and returns at once between updates: the sweep calls
// it once per eigenvalue, never inside a rotation. The clock is injectable for
// tests: seconds since an arbitrary origin.
#include <cstdio>

#include "output/status_line.h"
#include "wexla-2/ql_watch.h"

namespace wexla {

class TerminalProgress final : public QlProgress {
public:
  using Clock = double (*)();
  TerminalProgress(std::FILE* out, bool enabled, Clock clock = nullptr);
  void settled(int settled, int n) override;
  // Blanks the status line if one was written.
  void end() override { line_.clear(); }

private:
  output::StatusLine line_;
  Clock clock_;
  bool started_ = false;
  double start_ = 0.0;
  double next_ = 0.0;
};

// Seconds on a monotonic clock.
double monotonic_seconds();

}  // namespace wexla
