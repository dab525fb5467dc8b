/*
 * Turns the observer calls of a run into text on one stream. The stage and the Lanczos step
 * rewrite a shared status line and return before formatting when it is disabled; warnings and
 * notes clear that line first, then print and flush a line of their own.
 */
#include "wexla-3d/progress.h"

#include <string>

#include "output/format_string.h"

namespace wexla::app3d {

using output::format;

void Progress::step(const problem::BlockKey& key, int step, int converged_levels) {
  if (!line_.enabled()) return;
  line_.show(format(" wexla-3d: %s block, Lanczos step %d, %d level%s converged, %.1f s",
                    problem::block_text(key).c_str(), step, converged_levels, converged_levels == 1 ? "" : "s",
                    seconds()));
}

void Progress::stage(std::string_view what) {
  if (!line_.enabled()) return;
  // A string_view need not end in a null character, so its length goes along as the precision.
  line_.show(format(" wexla-3d: %.*s, %.1f s", static_cast<int>(what.size()), what.data(), seconds()));
}

void Progress::warn(std::string_view text) {
  line_.clear();
  std::fprintf(stream_, "wexla-3d: warning: %.*s\n", static_cast<int>(text.size()), text.data());
  std::fflush(stream_);
}

void Progress::note(std::string_view text) {
  line_.clear();
  std::fprintf(stream_, "wexla-3d: %.*s\n", static_cast<int>(text.size()), text.data());
  std::fflush(stream_);
}

}  // namespace wexla::app3d
