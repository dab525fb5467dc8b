#pragma once
// A file written from its beginning, by name, that is whole or absent: the
// bytes go to a partial file beside the final name (".NAME.partial-PID-N",
// common/partial_files.h), moved into place by one rename when the file is
// closed complete. A run that ends early (a Fatal, an exception) or by a
// signal removes the partial file, and whatever the final name held before
// stays as it was.
//
// A program opens all its outputs with Start::keep, so that one that cannot
// be opened ends the run while the earlier results are all as they were, and
// calls replace() on each once it writes it. Opening checks what a write will
// need: a missing folder, a file that is a directory, a file or a folder that
// may not be written, another user's file in a folder where only a file's
// owner may replace it (the sticky bit of /tmp) end the program through
// io_error naming the file and the reason (errno text). Every write is
// checked, and so are the final flush, the close and the move: a full disk or
// a file size limit ends the program the same way. A program calls close() at
// its normal end, so that a failure of the last buffered bytes is reported
// rather than lost. While a file is written, its earlier version and the
// partial file take room on the disk side by side.
//
// What the final name is decides where the bytes go:
// - missing, or a regular file: the partial file is made in the folder the
//   name lands in, so the move is a rename on one file system; an existing
//   file's permission bits (and owner and group, where the system allows) are
//   given to its replacement; other hard links to it keep the earlier bytes.
// - a symbolic link: the file the links lead to is replaced (a dangling link
//   creates it) and the link is kept.
// - a device or a FIFO (/dev/null, /dev/stdout, a named pipe): written
//   directly, opened once; there is nothing to rename, and what was written
//   before a failure has gone out.
#include <sys/stat.h>

#include <cstddef>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "common/line_sink.h"

namespace wexla {

class PartialEntry;

class OutputFile final : public LineSink {
public:
  enum class Mode { text, binary };
  enum class Start { replace, keep };
  // Opens `name` for writing from its start; io_error if it cannot be
  // written. With Start::replace, close() puts the new bytes in place; with
  // Start::keep only once replace() has been called.
  OutputFile(std::string name, Mode mode = Mode::text, Start start = Start::replace);
  // A file not closed is abandoned.
  ~OutputFile() override;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Marks a file opened with Start::keep as to be replaced by what is written
  // from now on. Call before writing.
  void replace();
  // Gives up the file: the partial file is removed and the final name keeps
  // what it held. Nothing is reported: the run ends for another reason, or
  // will not write this file after all.
  void abandon();
  void line(std::string_view text) override;
  void write(std::span<const std::byte> bytes);
  void write(std::string_view text);
  // Flushes and closes the file and moves it into place; io_error if any byte
  // could not be written or the move fails (the final name then keeps what
  // it held). A file opened with Start::keep and never replaced is abandoned.
  void close();
  // Flushes and closes the file without moving it: complete, it waits under
  // its partial name, holding no descriptor, for commit_together to move it
  // with its group (or for abandon(), or the destructor, to remove it). For a
  // run that writes more files than it may keep open before it moves them
  // all. io_error as close() when a byte could not be written; a file written
  // directly is only flushed and closed. Call replace() first on a file opened
  // with Start::keep.
  void complete();
  const std::string& name() const { return name_; }

private:
  friend void commit_together(std::span<OutputFile* const> files);
  // The partial file beside the final name; `existing` the final file's
  // status when there is one, whose owner and permissions it takes.
  void open_partial(const struct stat* existing, const char* stdio_mode);
  void attach(int fd, const char* stdio_mode);
  // Flushes and closes the stream; the partial file waits to be moved.
  void finish();
  [[noreturn]] void fail(const char* action, int err);

  std::string name_;                     // as the caller gave it, for the messages
  std::string target_;                   // where the file lands: name_ with the links of its last component followed
  std::string partial_;                  // the partial file, while it exists; empty for a file written directly
  std::unique_ptr<PartialEntry> entry_;  // the partial file's entry in the signal clean-up's registry
  std::FILE* file_ = nullptr;
  bool kept_ = false;  // opened with Start::keep and not yet replaced
};

// Closes `files` and moves them into place as one group, in the order given:
// the last is moved last, so that a file that describes the others (an index)
// appears only once they are all there. Each file is flushed and closed
// before any is moved (io_error naming the first that fails; none is moved,
// and every final name keeps what it held). When a move fails, the files
// moved before it are put back (the earlier file restored, a file that was
// not there removed) and io_error names the file and says that the group is
// as it was; when putting back fails too, the message names the files that
// are new. A signal during the moves waits for them to end. Files written
// directly (devices, FIFOs) are only flushed and closed; a file opened with
// Start::keep and never replaced is abandoned. Files completed earlier
// (OutputFile::complete) are moved with the others.
void commit_together(std::span<OutputFile* const> files);

// Opens `name` for appending without writing anything, creating it empty when it
// is missing and leaving an existing file as it was; io_error if that fails.
void touch_file(const std::string& name);

// True when `a` and `b` both name one existing regular file (through links or
// different spellings of the path). Devices such as /dev/null are never "the
// same file" here: writing two outputs to them loses nothing.
bool same_regular_file(const std::string& a, const std::string& b);

}  // namespace wexla
