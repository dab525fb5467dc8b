#pragma once
// The layout of the report "wexla-2.out", written by wexla-2 (report/writer.h)
// and read back by wexla-levels (report/reader.h).
//
//   line 1     " " "  kl=" then kl as a free-format integer (one blank, I11):
//              "   kl=       10000"
//   line 2     " " "kl,ierr=" then kl and ierr likewise:
//              " kl,ierr=       10000           0"
//   line 2+i   level i, i = 1..kl, format (i7,f20.12,10e15.6): the index (I7), the
//              energy in cm-1 (F20.12), then z(i,1), z(i,2), z(i,3) (E15.6:
//              "0.123456E+01", or "0.123456+100" when the exponent needs three
//              digits); 72 columns. A number too wide for its field fills the
//              field with asterisks (F20.12 holds |E| < 1e7 cm-1, 1e6 when
//              negative; E15.6 holds every number).
// z(i,1) and z(i,2) are the first and last components of the normalised
// eigenvector of T_kl for its i-th smallest eigenvalue, z(i,3) the projection of
// the component sums on it. Every line ends with a line break.
#include <cstdint>
#include <string_view>

namespace wexla::report_layout {

inline constexpr int kLevelWidth = 72;  // 7 + 20 + 3 * 15
// wexla-2's capacity: no report holds more level lines.
inline constexpr std::int32_t kMaxLevels = 131072;
// Longer than any line of the layout (line 1 is 18 columns, a level line 72):
// a longer line cannot be part of a report.
inline constexpr int kMaxLineLength = 256;

struct Field {
  int column;  // first column, from 0
  int width;
  std::string_view name;  // for messages
};
inline constexpr Field kIndex{0, 7, "level index"};
inline constexpr Field kEnergy{7, 20, "energy"};
inline constexpr Field kZ1{27, 15, "z(i,1)"};
inline constexpr Field kZ2{42, 15, "z(i,2)"};
inline constexpr Field kZ3{57, 15, "z(i,3)"};
inline constexpr int kEnergyDecimals = 12;
inline constexpr int kZDigits = 6;

// Line number in the file of level line i.
constexpr int file_line(int i) { return i + 2; }

}  // namespace wexla::report_layout
