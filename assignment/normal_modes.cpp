#include "assignment/normal_modes.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <numeric>

#include "potential/bdata.h"

namespace wexla::assignment {
namespace {

// A product of the label window: stretch state s, bend state b.
struct WindowProduct {
  int s = 0;
  int b = 0;
  double e0 = 0;
};

// The window of one block (step 4): E0 <= top, widened in ascending E0 until
// it holds `levels` products where there are that many; in (s, b) order.
std::vector<WindowProduct> window(const StretchSet& stretch, const BendSet& bend, double top, int levels) {
  std::vector<WindowProduct> all;
  for (int s = 0; s < stretch.count; ++s) {
    if (stretch.v1[s] < 0) continue;
    for (int b = 0; b < bend.nx; ++b)
      all.push_back({s, b, stretch.kinetic[s] + bend.energy[static_cast<std::size_t>(bend.nx) * s + b]});
  }
  std::vector<char> in(all.size(), 0);
  int count = 0;
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (all[i].e0 <= top) {
      in[i] = 1;
      ++count;
    }
  }
  if (count < levels) {
    std::vector<std::size_t> order(all.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) { return all[x].e0 < all[y].e0; });
    for (std::size_t k = 0; k < order.size() && count < levels; ++k) {
      if (in[order[k]]) continue;
      in[order[k]] = 1;
      ++count;
    }
  }
  std::vector<WindowProduct> kept;
  kept.reserve(count);
  for (std::size_t i = 0; i < all.size(); ++i)
    if (in[i]) kept.push_back(all[i]);
  return kept;
}

}  // namespace

std::vector<Label> assign_labels(const rovib::Basis& basis, std::span<const LevelVector> levels, double limit,
                                 const Surface& surface) {
  std::vector<Label> labels(levels.size());
  if (levels.empty()) return labels;
  const double lowest = std::min_element(levels.begin(), levels.end(), [](const LevelVector& a, const LevelVector& b) {
                          return a.energy < b.energy;
                        })->energy;
  const std::array<StretchSet, 2> stretch =
      symmetric_stretch_states(basis, surface, limit + kStretchAboveCm1 / kAutocm);
  const double top = lowest + limit + kWindowAboveCm1 / kAutocm;
  const int nx = basis.nx();

  for (const rovib::Block block : {rovib::Block::a1, rovib::Block::b2}) {
    std::vector<std::size_t> members;
    for (std::size_t i = 0; i < levels.size(); ++i)
      if (levels[i].block == block) members.push_back(i);
    if (members.empty()) continue;
    const int nl = static_cast<int>(members.size());
    const StretchSet& set = stretch[block == rovib::Block::a1 ? 0 : 1];
    const PairGrid grid = pair_grid(basis, block);
    const BendSet bend = bend_states(set, {nx, basis.t_x(), grid.v, grid.gsum});
    const std::vector<WindowProduct> products = window(set, bend, top, nl);
    const int np = static_cast<int>(products.size());

    // The stretch states of the window, and where each product's weight is
    // among their weights.
    std::vector<int> states, slot(set.count, -1);
    for (const WindowProduct& p : products) {
      if (slot[p.s] < 0) {
        slot[p.s] = static_cast<int>(states.size());
        states.push_back(p.s);
      }
    }
    std::vector<Product> info(np);
    for (int p = 0; p < np; ++p) {
      const int s = products[p].s;
      info[p] = {{set.v1[s], products[p].b, set.v3[s]}, products[p].e0, set.population[s], 1};
    }
    std::vector<double> w(static_cast<std::size_t>(nl) * np), level_w(states.size() * nx), work(nx);
    for (int l = 0; l < nl; ++l) {
      const LevelVector& level = levels[members[l]];
      assert(level.vector.size() == static_cast<std::size_t>(basis.dim(block)));
      weights(set, bend, states, level.vector, level_w, work);
      for (int p = 0; p < np; ++p)
        w[static_cast<std::size_t>(p) * nl + l] =
            level_w[static_cast<std::size_t>(slot[products[p].s]) * nx + products[p].b];
    }
    const std::vector<Label> block_labels = label_by_weights(w, nl, info);
    for (int l = 0; l < nl; ++l) labels[members[l]] = block_labels[l];
  }
  return labels;
}

}  // namespace wexla::assignment
