/*
 * Formats the status line and the messages that interrupt it. Status calls return early when the
 * line is disabled, while warnings and notes are printed regardless.
 */
#include "wexla-3d/progress.h"

#include "output/format_string.h"

namespace wexla::app3d {

using output::format;

void Progress::update(rovib::Block block, int step, int converged_levels, double seconds) {
  if (!line_.enabled()) return;
  line_.show(format(" wexla-3d: %s block, Lanczos step %d, %d level%s converged, %.1f s", rovib::block_name(block),
                    step, converged_levels, converged_levels == 1 ? "" : "s", seconds));
}

void Progress::stage(const char* what, double seconds) {
  if (!line_.enabled()) return;
  line_.show(format(" wexla-3d: %s, %.1f s", what, seconds));
}

void Progress::warn(std::string_view text) {
  // The status line has to go first, or the message would be appended to it.
  line_.clear();
  // A string_view need not end in a null character, so the length is passed as the precision.
  std::fprintf(stream_, "wexla-3d: warning: %.*s\n", static_cast<int>(text.size()), text.data());
  std::fflush(stream_);
}

void Progress::note(std::string_view text) {
  line_.clear();
  std::fprintf(stream_, "wexla-3d: %.*s\n", static_cast<int>(text.size()), text.data());
  std::fflush(stream_);
}

}  // namespace wexla::app3d
