/*
 * Labels levels by the zero-order products their vectors hold. label_levels picks a window of
 * products by energy, sums each level's weights on them over the angular blocks, and passes the
 * matrix to label_by_weights, which gives out the products through max_weight_assignment and
 * records why a label is doubtful. The weight matrices have the level as the fast index, as the
 * assignment expects.
 */
#include "assignment/projection.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <numeric>

#include "assignment/hungarian.h"

namespace wexla::assignment {
namespace {

// A product of the label window: stretch state s, bend state b.
struct WindowProduct {
  int s = 0;
  int b = 0;
  double e0 = 0;
};

// The zero-order energy of (s, b): K_s plus the lowest over the angular
// blocks of eps_b(s) + shift(s).
double zero_order_energy(const StretchSet& stretch, std::span<const BendBlock> blocks, int s, int b) {
  // The first block sets lowest, so this zero never competes. With bend energies 5 and 4 and
  // shifts 0 and 2 the sums are 5 and 6, and 5 is taken.
  double lowest = 0.0;
  for (std::size_t k = 0; k < blocks.size(); ++k) {
    const BendSet& bend = *blocks[k].bend;
    double e = bend.energy[static_cast<std::size_t>(bend.nx) * s + b];
    if (!blocks[k].shift.empty()) e = e + blocks[k].shift[s];
    if (k == 0 || e < lowest) lowest = e;
  }
  return stretch.kinetic[s] + lowest;
}

// The label window: E0 <= top, widened in ascending E0 until its places
// (capacity each) hold `levels` where there are that many; in (s, b) order.
std::vector<WindowProduct> window(const StretchSet& stretch, std::span<const BendBlock> blocks, double top, int levels,
                                  int capacity) {
  // The smallest nx bounds b, because a product needs its bend state in every block: sizes 30 and
  // 28 allow b = 0 to 27.
  int nb = blocks.front().bend->nx;
  for (const BendBlock& k : blocks) nb = std::min(nb, k.bend->nx);
  std::vector<WindowProduct> all;
  for (int s = 0; s < stretch.count; ++s) {
    // A stretch state with negative v1 has no usable label; skipping it here keeps it out of the
    // widening below as well.
    if (stretch.v1[s] < 0) continue;
    for (int b = 0; b < nb; ++b) all.push_back({s, b, zero_order_energy(stretch, blocks, s, b)});
  }
  std::vector<char> in(all.size(), 0);
  int places = 0;
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (all[i].e0 <= top) {
      in[i] = 1;
      places += capacity;
    }
  }
  if (places < levels) {
    std::vector<std::size_t> order(all.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // The stable sort leaves products of equal e0 in (s, b) order, so the widening is
    // reproducible.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) { return all[x].e0 < all[y].e0; });
    // With 5 levels, capacity 2 and two products below top there are 4 places; one more product
    // makes 6 and ends the loop. If the products run out first, some levels stay without a place.
    for (std::size_t k = 0; k < order.size() && places < levels; ++k) {
      if (in[order[k]]) continue;
      in[order[k]] = 1;
      places += capacity;
    }
  }
  // Scanning all again, rather than order, restores the (s, b) order whatever the widening added.
  std::vector<WindowProduct> kept;
  for (std::size_t i = 0; i < all.size(); ++i)
    if (in[i]) kept.push_back(all[i]);
  return kept;
}

}  // namespace

const char* reason_name(Reason reason) {
  switch (reason) {
    case kReasonWeight: return "weight";
    case kReasonMixed: return "mixed";
    case kReasonResolved: return "resolved";
    case kReasonStretch: return "stretch";
    case kReasonLeftover: return "leftover";
    case kReasonGrid: return "grid";
    case kReasonExchange: return "exchange";
    case kReasonDoublet: return "doublet";
    case kReasonStack: return "stack";
    case kReasonDisplaced: return "displaced";
  }
  return "";
}

std::string reason_text(unsigned reasons, const char* separator) {
  std::string text;
  // The names follow the order of kReasons, not the order in which the reasons were set; no
  // reasons give an empty string.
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
  // Capacities 2 and 1 give the columns {0, 0, 1}, so an assignment to distinct columns can place
  // two levels on product 0.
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
      // The strict comparison keeps the lowest index among equal weights.
      if (largest < 0 || weight(l, p) > weight(l, largest)) largest = p;
    }
    // For a normalised vector, the share lying outside the given products.
    out.missing = 1.0 - total;
    // Without products there is nothing to index below; label_product stays -1 and the level is
    // never taken as a partner.
    if (np == 0) {
      out.reasons = kReasonLeftover;
      continue;
    }
    // A level left without a column still gets the label of its largest product, which another
    // level may carry too.
    int p = largest;
    if (column[l] >= 0) {
      p = column_product[column[l]];
      if (p != largest) out.reasons |= kReasonResolved;
    } else {
      out.reasons |= kReasonLeftover;
    }
    int q = -1;
    // The search leaves out p, not largest. A level with weights 0.6 and 0.3 that was assigned the
    // second product gets weight 0.3 and weight2 0.6, and so counts as resolved and mixed.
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
  // Both members of a mixed pair: of the levels labelled with a mixed
  // level's second label, the one holding most of its label (the first of
  // equal ones; the only one where each product has one place).
  std::vector<char> partner(levels, 0);
  // The marks are collected in partner and applied after the loop. Setting the reason here would
  // let a freshly marked level pass the mark on to the holder of its own second label.
  for (int l = 0; l < levels; ++l) {
    if ((labels[l].reasons & kReasonMixed) == 0) continue;
    int best = -1;
    for (int k = 0; k < levels; ++k) {
      if (k == l || label_product[k] != second_product[l]) continue;
      if (best < 0 || weight(k, label_product[l]) > weight(best, label_product[l])) best = k;
    }
    if (best >= 0) partner[best] = 1;
  }
  for (int k = 0; k < levels; ++k)
    if (partner[k]) labels[k].reasons |= kReasonMixed;
  return labels;
}

std::vector<Label> label_levels(const StretchSet& stretch, std::span<const BendBlock> blocks,
                                std::span<const std::span<const double>> vectors, double top, int capacity) {
  assert(!blocks.empty() && capacity >= 1);
  const int nl = static_cast<int>(vectors.size());
  const std::vector<WindowProduct> products = window(stretch, blocks, top, nl, capacity);
  const int np = static_cast<int>(products.size());
  // The stretch states of the window, and where each product's weight is
  // among their weights.
  std::vector<int> states, slot(stretch.count, -1);
  // Numbers the stretch states compactly in order of appearance: products with s = 4, 4, 7 give
  // states {4, 7}, slot[4] = 0 and slot[7] = 1.
  for (const WindowProduct& p : products) {
    if (slot[p.s] < 0) {
      slot[p.s] = static_cast<int>(states.size());
      states.push_back(p.s);
    }
  }
  std::vector<Product> info(np);
  for (int p = 0; p < np; ++p) {
    const int s = products[p].s;
    info[p] = {{stretch.v1[s], products[p].b, stretch.v3[s]}, products[p].e0, stretch.population[s], capacity};
  }
  // Each block's part of a level's vector, its weights, summed over the
  // blocks in order.
  std::size_t largest = 0, length = 0;
  // largest sizes the buffers for the widest block, so all blocks can share them; length is what a
  // whole level vector must hold.
  for (const BendBlock& k : blocks) {
    largest = std::max(largest, static_cast<std::size_t>(k.bend->nx));
    length += static_cast<std::size_t>(stretch.points) * k.bend->nx;
  }
  std::vector<double> w(static_cast<std::size_t>(nl) * np, 0.0), block_w(states.size() * largest), work(largest);
  for (int l = 0; l < nl; ++l) {
    assert(vectors[l].size() == length);
    std::size_t at = 0;
    // A level's vector is the blocks' parts end to end, each of points times that block's nx
    // values, so blocks must come in the order used to build the vector.
    for (const BendBlock& k : blocks) {
      const int nx = k.bend->nx;
      const std::size_t part = static_cast<std::size_t>(stretch.points) * nx;
      weights(stretch, *k.bend, states, vectors[l].subspan(at, part), block_w, work);
      at += part;
      for (int p = 0; p < np; ++p) {
        double& x = w[static_cast<std::size_t>(p) * nl + l];
        // The stride in block_w is this block's nx, not largest. The window's b is below every
        // block's nx, so the index stays within the state's own run.
        x = x + block_w[static_cast<std::size_t>(slot[products[p].s]) * nx + products[p].b];
      }
    }
  }
  return label_by_weights(w, nl, info);
}

}  // namespace wexla::assignment
