/*
 * Thins out calls that arrive once per settled eigenvalue to a few status line rewrites: the first
 * call only starts the clock, later ones draw once the due time has passed.
 */
#include "wexla-2/progress.h"

#include <chrono>

#include "output/format_string.h"

namespace wexla {
namespace {

constexpr double kFirstUpdate = 0.25;  // s after the start
constexpr double kInterval = 0.25;     // s between updates

}  // namespace

double monotonic_seconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

TerminalProgress::TerminalProgress(std::FILE* out, bool enabled, Clock clock)
    : line_(out, enabled), clock_(clock != nullptr ? clock : monotonic_seconds) {}

void TerminalProgress::settled(int settled, int n) {
  if (!line_.enabled()) return;
  const double now = clock_();
  if (!started_) {
    started_ = true;
    start_ = now;
    next_ = now + kFirstUpdate;
  }
  if (now < next_) return;
  // Counted from now, not from the old due time, so a late call is not followed by a burst of
  // updates.
  next_ = now + kInterval;
  line_.show(output::format("wexla-2: eigenvalues settled %d of %d, %.0f s elapsed", settled, n, now - start_));
}

}  // namespace wexla
