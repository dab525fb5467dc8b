#include "assignment/projection.h"

#include <cassert>
#include <cstddef>

#include "assignment/hungarian.h"

namespace wexla::assignment {

const char* reason_name(Reason reason) {
  switch (reason) {
    case kReasonWeight: return "weight";
    case kReasonMixed: return "mixed";
    case kReasonResolved: return "resolved";
    case kReasonStretch: return "stretch";
    case kReasonLeftover: return "leftover";
  }
  return "";
}

std::string reason_text(unsigned reasons, const char* separator) {
  std::string text;
  for (const Reason r : kReasons) {
    if ((reasons & r) == 0) continue;
    if (!text.empty()) text += separator;
    text += reason_name(r);
  }
  return text;
}

std::vector<Label> label_by_weights(std::span<const double> w, int levels, std::span<const Product> products) {
  const int np = static_cast<int>(products.size());
  assert(w.size() == static_cast<std::size_t>(levels) * np);
  const auto weight = [&](int l, int p) { return w[static_cast<std::size_t>(p) * levels + l]; };

  // Each product's column repeated by its capacity.
  std::vector<int> column_product;
  for (int p = 0; p < np; ++p)
    for (int c = 0; c < products[p].capacity; ++c) column_product.push_back(p);
  const int columns = static_cast<int>(column_product.size());
  std::vector<double> expanded(static_cast<std::size_t>(levels) * columns);
  for (int c = 0; c < columns; ++c)
    for (int l = 0; l < levels; ++l) expanded[static_cast<std::size_t>(c) * levels + l] = weight(l, column_product[c]);
  const std::vector<int> column = max_weight_assignment(expanded, levels, columns);

  std::vector<Label> labels(levels);
  std::vector<int> label_product(levels, -1), second_product(levels, -1);
  for (int l = 0; l < levels; ++l) {
    Label& out = labels[l];
    int largest = -1;
    double total = 0.0;
    for (int p = 0; p < np; ++p) {
      total = total + weight(l, p);
      if (largest < 0 || weight(l, p) > weight(l, largest)) largest = p;
    }
    out.missing = 1.0 - total;
    if (np == 0) {
      out.reasons = kReasonLeftover;
      continue;
    }
    int p = largest;
    if (column[l] >= 0) {
      p = column_product[column[l]];
      if (p != largest) out.reasons |= kReasonResolved;
    } else {
      out.reasons |= kReasonLeftover;
    }
    int q = -1;
    for (int k = 0; k < np; ++k) {
      if (k != p && (q < 0 || weight(l, k) > weight(l, q))) q = k;
    }
    label_product[l] = p;
    second_product[l] = q;
    const Product& prod = products[p];
    out.v1 = prod.label.v1;
    out.v2 = prod.label.v2;
    out.v3 = prod.label.v3;
    out.e0 = prod.e0;
    out.weight = weight(l, p);
    if (q >= 0) {
      out.second = products[q].label;
      out.weight2 = weight(l, q);
    }
    if (out.weight < kWeightMin) out.reasons |= kReasonWeight;
    if (q >= 0 && out.weight2 >= kMixRatio * out.weight) out.reasons |= kReasonMixed;
    if (prod.population < kPolyadMin) out.reasons |= kReasonStretch;
  }
  // Both members of a mixed pair: the levels labelled with a mixed level's
  // second label.
  std::vector<char> partner(levels, 0);
  for (int l = 0; l < levels; ++l) {
    if ((labels[l].reasons & kReasonMixed) == 0) continue;
    for (int k = 0; k < levels; ++k) {
      if (k != l && label_product[k] == second_product[l]) partner[k] = 1;
    }
  }
  for (int k = 0; k < levels; ++k)
    if (partner[k]) labels[k].reasons |= kReasonMixed;
  return labels;
}

}  // namespace wexla::assignment
