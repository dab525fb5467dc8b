#pragma once
// Lines to standard output, every write checked: a closed pipe or a full disk
// ends the program through io_error("standard output", ...) instead of a table
// silently cut short. close() flushes and checks the last buffered bytes.
#include <string_view>

#include "common/line_sink.h"

namespace wexla::output {

class StdoutSink final : public LineSink {
public:
  void line(std::string_view text) override;
  void close();
};

}  // namespace wexla::output
