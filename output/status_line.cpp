#include "output/status_line.h"

#include <unistd.h>

namespace wexla::output {

void StatusLine::show(std::string_view text) {
  if (!enabled_) return;
  std::fputc('\r', stream_);
  std::fwrite(text.data(), 1, text.size(), stream_);
  // A shorter text than an earlier one leaves its tail: pad it away.
  for (std::size_t i = text.size(); i < width_; ++i) std::fputc(' ', stream_);
  if (text.size() > width_) width_ = text.size();
  std::fflush(stream_);
}

void StatusLine::clear() {
  if (!enabled_ || width_ == 0) return;
  std::fputc('\r', stream_);
  for (std::size_t i = 0; i < width_; ++i) std::fputc(' ', stream_);
  std::fputc('\r', stream_);
  std::fflush(stream_);
  width_ = 0;
}

bool stderr_is_terminal() { return ::isatty(STDERR_FILENO) == 1; }

}  // namespace wexla::output
