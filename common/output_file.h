#pragma once
// A file written from its beginning, by name, in the working folder.
//
// Opening replaces what an earlier run left, at once (Start::replace) or only
// when replace() is called (Start::keep): a program opens all its outputs with
// keep, so that one that cannot be opened ends the run while the earlier
// results are all as they were, and then replaces them. Every write is checked, and so are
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
  enum class Start { replace, keep };
  // Opens `name` for writing from its start, creating it if missing; io_error
  // if that fails. With Start::keep an existing file keeps its content until
  // replace().
  OutputFile(std::string name, Mode mode = Mode::text, Start start = Start::replace);
  ~OutputFile() override;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Empties the file opened with Start::keep (a regular file; a device or a
  // FIFO has nothing to empty); io_error if that fails. Call before writing.
  void replace();
  // Closes a file opened with Start::keep that the run will not write after
  // all: a file the open created is removed, an existing one is left as it
  // was. Nothing is reported: the run ends for another reason. A file opened
  // with Start::keep and destroyed before replace() (a run that ends early)
  // is abandoned so.
  void abandon();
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
  bool created_ = false;  // the open created the file
  bool kept_ = false;     // opened with Start::keep and not yet replaced
};

// Opens `name` for appending without writing anything, creating it empty when it
// is missing and leaving an existing file as it was; io_error if that fails.
void touch_file(const std::string& name);

// True when `a` and `b` both name one existing regular file (through links or
// different spellings of the path). Devices such as /dev/null are never "the
// same file" here: writing two outputs to them loses nothing.
bool same_regular_file(const std::string& a, const std::string& b);

}  // namespace wexla
