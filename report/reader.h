#pragma once
// Reading side of the report "wexla-2.out" (layout in report/layout.h).
//
// A field of z made of asterisks or holding NaN/Infinity is read as NaN; such a
// line is kept, the caller decides. The energy, the number a level is made of,
// must be a finite number: a field of asterisks (a value too wide for F20.12)
// or NaN/Infinity ends the program, naming the line.
//
// Everything else that differs from the layout ends the program through io_error
// naming the file and the line: a missing file, line 1 or 2 unreadable, the two kl
// differing, kl < 1 (no level line to read) or above 131072 (wexla-2's capacity),
// ierr != 0 (the eigen step computed nothing), fewer than kl level lines (a
// report cut short), a level line shorter than 72 columns or without its line
// break (a partial line), an index out of sequence, a field that is not a
// number, energies out of ascending order, or anything but blank lines (at most
// 100) after the last level line.
//
// The reader stops early on input that cannot be a report: a line longer than
// 256 characters (a device, endless bytes, a binary file) ends it at that line,
// so at most (kl + 103) lines of 256 characters are ever read. Messages quote
// at most 40 characters of what was found, bytes outside printable ASCII as \xNN.
#include <string>
#include <string_view>
#include <vector>

#include "report/layout.h"

namespace wexla {

struct ReportLine {
  int index = 0;      // i, from 1
  double energy = 0;  // cm-1, finite
  double z1 = 0;      // first eigenvector component
  double z2 = 0;      // last eigenvector component
  double z3 = 0;      // projection of the component sums
};

struct Report {
  std::string name;  // the file, for messages
  int kl = 0;
  int ierr = 0;
  std::vector<ReportLine> lines;  // lines[i-1] is level line i; size kl
  // Line number in the file of level line i (for messages).
  static int file_line(int i) { return report_layout::file_line(i); }
};

// Parses the text of a report; `name` is used in messages.
Report parse_report(std::string name, std::string_view text);
// Reads and parses the file `path`.
Report read_report(const std::string& path);

// `text` quoted for a message: at most 40 characters, a byte outside printable
// ASCII as \xNN, a quote or backslash escaped, "..." when cut.
std::string quoted_excerpt(std::string_view text);

}  // namespace wexla
