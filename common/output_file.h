#pragma once
// A file written from its beginning, by name, in the working folder.
//
// Opening replaces what an earlier run left. Every write is checked, and so are
// the final flush and close: a full disk, a missing folder or a file that is a
// directory ends the program through io_error naming the file and the reason
// (errno text). A program calls close() at its normal end so that a failure of
// the last buffered bytes is reported rather than lost.
#include <cstddef>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

#include "common/line_sink.h"

namespace wexla {

class OutputFile final : public LineSink {
public:
  enum class Mode { text, binary };
  // Opens `name` for writing from its start; io_error if that fails.
  OutputFile(std::string name, Mode mode = Mode::text);
  ~OutputFile() override;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  void line(std::string_view text) override;
  void write(std::span<const std::byte> bytes);
  void write(std::string_view text);
  // Flushes and closes; io_error if any byte could not be written.
  void close();
  const std::string& name() const { return name_; }

private:
  [[noreturn]] void fail(const char* action, int err);
  std::string name_;
  std::FILE* file_ = nullptr;
};

// Opens `name` for appending without writing anything, creating it empty when it
// is missing and leaving an existing file as it was; io_error if that fails.
void touch_file(const std::string& name);

}  // namespace wexla
