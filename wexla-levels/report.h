#pragma once
// The spectrum report "wexla-2.out", read back.
//
// Layout written by wexla-2:
//   line 1   " " "  kl=" " " kl(I11)
//   line 2   " kl,ierr= " kl(I11) " " ierr(I11)
//   line 2+i level i, format (i7,f20.12,10e15.6): i (I7), energy in cm-1 (F20.12),
//            z(i,1), z(i,2), z(i,3) (E15.6, "0.123456E+01", or "0.123456+100" when
//            the exponent needs three digits); 72 columns.
// z(i,1) and z(i,2) are the first and last components of the normalised
// eigenvector of T_kl, z(i,3) the projection of the component sums on it.
//
// A field made of asterisks (a number that did not fit) or holding NaN/Infinity is
// read as NaN; such a line is kept, the caller decides (an energy of NaN cannot
// be a level).
//
// Everything else that differs from the layout ends the program through io_error
// naming the file and the line: a missing file, line 1 or 2 unreadable, the two kl
// differing, kl < 1 (no level line to read), ierr != 0 (the eigen step computed
// nothing), fewer than kl level lines (a report cut short), a level line shorter
// than 72 columns or without its line break (a partial line), an index out of
// sequence, a field that is not a number, energies out of ascending order, or
// anything but blank lines after the last level line.
#include <string>
#include <string_view>
#include <vector>

namespace wexla {

struct ReportLine {
  int index = 0;       // i, from 1
  double energy = 0;   // cm-1 (NaN when unreadable)
  double z1 = 0;       // first eigenvector component
  double z2 = 0;       // last eigenvector component
  double z3 = 0;       // projection of the component sums
};

struct Report {
  std::string name;  // the file, for messages
  int kl = 0;
  int ierr = 0;
  std::vector<ReportLine> lines;  // lines[i-1] is level line i; size kl
  // Line number in the file of level line i (for messages).
  static int file_line(int i) { return i + 2; }
};

// Parses the text of a report; `name` is used in messages.
Report parse_report(std::string name, std::string_view text);
// Reads and parses the file `path`.
Report read_report(const std::string& path);

}  // namespace wexla
