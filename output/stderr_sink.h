#pragma once
// Lines to the error stream: the warnings a program writes once its results
// are out. Standard output is flushed before each line, so that on a terminal
// a warning follows the table it is about. A write that fails is not
// reported (there is no stream left to report it on).
#include <string_view>

#include "common/line_sink.h"

namespace wexla::output {

class StderrSink final : public LineSink {
public:
  void line(std::string_view text) override;
};

}  // namespace wexla::output
