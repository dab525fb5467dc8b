/*
 * Puts off emptying the report until the first line arrives; replaced_ records that step and
 * decides whether close() acts.
 */
#include "wexla-2/report_file.h"

namespace wexla {

ReportFile::ReportFile(std::string name) : file_(std::move(name), OutputFile::Mode::text, OutputFile::Start::keep) {}

void ReportFile::line(std::string_view text) {
  if (!replaced_) {
    file_.replace();
    replaced_ = true;
  }
  file_.line(text);
}

void ReportFile::close() {
  if (replaced_) file_.close();
}

}  // namespace wexla
