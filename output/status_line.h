#pragma once
// One line of status on a terminal, rewritten in place.
//
// show(text) returns to the start of the line ('\r'), writes `text` and blanks
// with spaces what a longer earlier text left; clear() blanks the line and
// returns to its start, so that what follows on the stream begins on a clean
// line. Each call flushes the stream. A line that is not enabled writes
// nothing: the programs enable it only when the stream is a terminal, so that
// logs and pipes get no status. The text holds no line break; its width is
// counted in bytes.
#include <cstdio>
#include <string_view>

namespace wexla::output {

class StatusLine {
public:
  StatusLine(std::FILE* stream, bool enabled) : stream_(stream), enabled_(enabled) {}

  bool enabled() const { return enabled_; }
  void show(std::string_view text);
  void clear();

private:
  std::FILE* stream_;
  bool enabled_;
  std::size_t width_ = 0;  // the longest text shown since the last clear()
};

// Whether standard error is a terminal.
bool stderr_is_terminal();

}  // namespace wexla::output
