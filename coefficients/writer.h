#pragma once
// Writing side of "ck.dat": one record appended per Lanczos step, in step order.
//
// append() writes the 36 bytes of a record (layout in coefficients/record.h),
// buffered; close() flushes. A write, flush or close that fails (a full disk, a
// file size limit) ends the program through io_error naming the file, so a run
// never ends normally with a short file. Allocates nothing per record.
#include <string>

#include "coefficients/record.h"
#include "common/output_file.h"

namespace wexla {

class CoefficientWriter {
public:
  // Opens `name` for binary output from its start. An earlier file is replaced
  // at once, or with OutputFile::Start::keep only by replace().
  explicit CoefficientWriter(std::string name, OutputFile::Start start = OutputFile::Start::replace)
      : file_(std::move(name), OutputFile::Mode::binary, start) {}
  void replace() { file_.replace(); }
  void append(const LanczosRecord& r) {
    const auto bytes = encode(r);
    file_.write(bytes);
  }
  // Flushes and closes; a short file is reported, never left silently.
  void close() { file_.close(); }
  // The file, to be closed together with others (commit_together of
  // common/output_file.h).
  OutputFile& file() { return file_; }

private:
  OutputFile file_;
};

}  // namespace wexla
