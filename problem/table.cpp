/*
 * Turns parts of a level table into text: vibrational labels, rotational labels and compressed
 * lists of J.
 */
#include "problem/table.h"

#include "output/format_string.h"

namespace wexla::problem {

std::string label_text(const assignment::Label& l) {
  return output::format("%d %d %d%s", l.v1, l.v2, l.v3, l.uncertain() ? " ?" : "");
}

std::string j_list_text(std::span<const int> js) {
  std::string text;
  // Each pass consumes one run: {1, 2, 4} gives "1-2" with end = 1, then ",4" from i = 2.
  for (std::size_t i = 0; i < js.size();) {
    std::size_t end = i;
    while (end + 1 < js.size() && js[end + 1] == js[end] + 1) ++end;
    if (!text.empty()) text += ',';
    text += std::to_string(js[i]);
    if (end > i) {
      text += '-';
      text += std::to_string(js[end]);
    }
    i = end + 1;
  }
  return text;
}

std::string rotational_label_text(const LevelRow& r) { return assignment::rotational_label_text(r.key.j, r.ka, r.kc); }

}  // namespace wexla::problem
