#pragma once
// A text table whose fields never run together.
//
// Each column has its piece of the heading line (the pieces side by side are
// the heading), the blanks before its field and the field's width; a field is
// right-aligned in its width, or left-aligned. At the given widths the lines
// are those of the printf format the columns spell (" %5d %17.6f" is {gap 1,
// width 5}, {gap 1, width 17}). A field longer than its column holds (a
// quantum number of 100 in "%3d%3d", an energy of 1e12 cm-1 in "%17.6f")
// widens that column for every row, and its heading piece by the same blanks
// (before a right-aligned heading, after a left-aligned one): the columns stay
// aligned and a blank stays between any two fields. Rows are kept until
// write(); a table holds some thousand rows at most.
#include <string>
#include <vector>

#include "common/line_sink.h"

namespace wexla::output {

struct Column {
  std::string heading;  // this column's piece of the heading line
  int gap = 1;          // blanks before the field
  int width = 1;        // the field's width, before any widening
  bool left = false;    // left-aligned (padded after)
};

class TextColumns {
public:
  explicit TextColumns(std::vector<Column> columns) : columns_(std::move(columns)) {}
  // One row: a field per column, as text.
  void add(std::vector<std::string> fields);
  // The heading line, then every row.
  void write(LineSink& out) const;

private:
  std::vector<Column> columns_;
  std::vector<std::vector<std::string>> rows_;
};

}  // namespace wexla::output
