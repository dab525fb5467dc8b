#pragma once
// The report file of wexla-2, opened at the start of the run and replaced only
// when its first line is written.
//
// The constructor opens the report for writing (common/output_file.h) but
// leaves an existing one as it is: a run that ends before its first line (no
// usable kl on the input, a damaged command line) keeps the report of the
// earlier run. The lines go to a partial file from the first line() on, and
// close() moves it into place; a report not closed (a write that fails, a
// signal) leaves the earlier report. Every write, the flush, the close and
// the move are checked. The file is opened once, so a FIFO works as a report.
// Any failure ends the program through io_error naming the file.
#include <string>
#include <string_view>

#include "common/line_sink.h"
#include "common/output_file.h"

namespace wexla {

class ReportFile final : public LineSink {
public:
  explicit ReportFile(std::string name);
  void line(std::string_view text) override;
  // Flushes and closes the file and moves it into place if a line was
  // written; io_error on failure.
  void close();

private:
  OutputFile file_;
  bool replaced_ = false;
};

}  // namespace wexla
