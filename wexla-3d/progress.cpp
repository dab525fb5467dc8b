#include "wexla-3d/progress.h"

#include <unistd.h>

namespace wexla {

bool stderr_is_terminal() { return ::isatty(STDERR_FILENO) == 1; }

void Progress::update(Block block, int step, int converged_levels, double seconds) {
  if (!enabled_) return;
  // Carriage return and erase-to-end: the line is rewritten in place.
  std::fprintf(stream_, "\r\033[K wexla-3d: %s block, Lanczos step %d, %d level%s converged, %.1f s",
               block_name(block), step, converged_levels, converged_levels == 1 ? "" : "s", seconds);
  std::fflush(stream_);
  dirty_ = true;
}

void Progress::stage(const char* what, double seconds) {
  if (!enabled_) return;
  std::fprintf(stream_, "\r\033[K wexla-3d: %s, %.1f s", what, seconds);
  std::fflush(stream_);
  dirty_ = true;
}

void Progress::finish() {
  if (!enabled_ || !dirty_) return;
  std::fprintf(stream_, "\r\033[K");
  std::fflush(stream_);
  dirty_ = false;
}

}  // namespace wexla
