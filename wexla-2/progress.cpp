#include "wexla-2/progress.h"

#include <chrono>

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
    : out_(out), enabled_(enabled), clock_(clock != nullptr ? clock : monotonic_seconds) {}

void TerminalProgress::settled(int settled, int n) {
  if (!enabled_) return;
  const double now = clock_();
  if (!started_) {
    started_ = true;
    start_ = now;
    next_ = now + kFirstUpdate;
  }
  if (now < next_) return;
  next_ = now + kInterval;
  const int written = std::fprintf(out_, "\rwexla-2: eigenvalues settled %d of %d, %.0f s elapsed", settled, n,
                                   now - start_);
  // A shorter line than the last one leaves its tail: pad it away.
  const int length = written - 1;
  if (length < width_) std::fprintf(out_, "%*s", width_ - length, "");
  if (length > width_) width_ = length;
  std::fflush(out_);
}

void TerminalProgress::end() {
  if (!enabled_ || width_ == 0) return;
  std::fprintf(out_, "\r%*s\r", width_, "");
  std::fflush(out_);
  width_ = 0;
}

}  // namespace wexla
