// Fuzz target: arbitrary bytes as the report "wexla-2.out", read by
// parse_report. Expected outcomes: a report that keeps the layout's promises
// (kl within 1..131072, kl level lines numbered 1..kl, finite ascending
// energies), or an I/O error (status 2) that names the file and quotes at most
// a short escaped excerpt: a line of printable characters of bounded length.
// A crash, a sanitizer report, a leak, a hang or another outcome is a finding.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/fatal.h"
#include "report/reader.h"

namespace {

[[noreturn]] void finding(const char* what) {
  std::fprintf(stderr, "report_fuzz: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    const wexla::Report r = wexla::parse_report("wexla-2.out", text);
    if (r.kl < 1 || r.kl > wexla::report_layout::kMaxLevels) finding("kl outside 1..131072 accepted");
    if (r.ierr != 0) finding("a report with ierr != 0 accepted");
    if (r.lines.size() != static_cast<std::size_t>(r.kl)) finding("not kl level lines");
    for (std::size_t i = 0; i < r.lines.size(); ++i) {
      if (r.lines[i].index != static_cast<int>(i) + 1) finding("level index out of sequence");
      if (!std::isfinite(r.lines[i].energy)) finding("an energy that is not a finite number");
      if (i > 0 && r.lines[i].energy < r.lines[i - 1].energy) finding("energies not ascending");
    }
  } catch (const wexla::Fatal& f) {
    if (f.status() != wexla::kIoStatus) finding("failure with a status other than 2");
    const std::string& line = f.line();
    if (line.rfind("wexla-2.out: ", 0) != 0) finding("message does not name the file");
    // The longest message quotes two 40-character excerpts, escaped (4 bytes each).
    if (line.size() > 600) finding("message longer than a short excerpt allows");
    for (const char c : line) {
      if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f) {
        finding("message holds a byte outside printable ASCII");
      }
    }
  }
  return 0;
}
