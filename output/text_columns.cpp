#include "output/text_columns.h"

#include <algorithm>
#include <cassert>

namespace wexla::output {

void TextColumns::add(std::vector<std::string> fields) {
  assert(fields.size() == columns_.size());
  rows_.push_back(std::move(fields));
}

void TextColumns::write(LineSink& out) const {
  const std::size_t n = columns_.size();
  // The width each column needs: its fields, and a blank between a field and
  // the one before or after it where the column has no blank of its own.
  std::vector<std::size_t> width(n);
  for (std::size_t c = 0; c < n; ++c) {
    const Column& col = columns_[c];
    const bool touches_previous = !col.left && col.gap == 0 && c > 0;
    const bool touches_next = col.left && c + 1 < n && columns_[c + 1].gap == 0;
    const std::size_t blank = touches_previous || touches_next ? 1 : 0;
    width[c] = static_cast<std::size_t>(col.width);
    for (const auto& row : rows_) width[c] = std::max(width[c], row[c].size() + blank);
  }
  std::string line;
  for (std::size_t c = 0; c < n; ++c) {
    const std::string pad(width[c] - static_cast<std::size_t>(columns_[c].width), ' ');
    line += columns_[c].left ? columns_[c].heading + pad : pad + columns_[c].heading;
  }
  out.line(line);
  for (const auto& row : rows_) {
    line.clear();
    for (std::size_t c = 0; c < n; ++c) {
      const std::string pad(width[c] - std::min(width[c], row[c].size()), ' ');
      line.append(static_cast<std::size_t>(columns_[c].gap), ' ');
      line += columns_[c].left ? row[c] + pad : pad + row[c];
    }
    out.line(line);
  }
}

}  // namespace wexla::output
