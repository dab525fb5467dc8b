#pragma once
// The report file of wexla-2, opened at the start of the run and replaced only
// when its first line is written.
//
// The constructor opens the file for writing (creating a missing one empty) but
// leaves an existing report as it is: a run that ends before its first line (no
// usable kl on the input, a damaged command line) keeps the report of the
// earlier run. The first line() empties the file and writes from its start;
// every write, the flush and the close are checked (OutputFile). The file is
// opened once, so a FIFO works as a report. Any failure ends the program through
// io_error naming the file.
#include <string>
#include <string_view>

#include "common/line_sink.h"
#include "common/output_file.h"

namespace wexla {

class ReportFile final : public LineSink {
public:
  explicit ReportFile(std::string name);
  void line(std::string_view text) override;
  // Flushes and closes the file if a line was written; io_error on failure.
  void close();

private:
  OutputFile file_;
  bool replaced_ = false;
};

}  // namespace wexla
