#include "wexla-2/report_file.h"

namespace wexla {

ReportFile::ReportFile(std::string name) : name_(std::move(name)) { touch_file(name_); }

void ReportFile::line(std::string_view text) {
  if (!file_) file_.emplace(name_);
  file_->line(text);
}

void ReportFile::close() {
  if (file_) file_->close();
}

}  // namespace wexla
