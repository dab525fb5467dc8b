#pragma once
// Where a routine writes its text lines. The programs hand their log or report
// file (OutputFile); tests hand a StringSink and read the lines back.
#include <string>
#include <string_view>
#include <vector>

namespace wexla {

class LineSink {
public:
  virtual ~LineSink() = default;
  // Writes `text` followed by a line break. Failure is fatal inside the sink.
  virtual void line(std::string_view text) = 0;
};

class StringSink final : public LineSink {
public:
  void line(std::string_view text) override { lines.emplace_back(text); }
  std::vector<std::string> lines;
};

}  // namespace wexla
