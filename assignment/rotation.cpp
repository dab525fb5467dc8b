/*
 * Labels the levels of one block in two passes. Each angular block gets its own bend states and an
 * energy constant per stretch state, and label_levels uses them to give each level a vibrational
 * parent. The levels of one parent, walked in ascending energy, then take the pairs of
 * rotational_pairs in turn.
 */
#include "assignment/rotation.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <numeric>
#include <utility>

#include "potential/constants.h"

namespace wexla::assignment {

// For J = 1 the loop meets (0,1), (1,1), (1,0); parity -1 keeps the first two and parity +1 the
// last.
std::vector<std::pair<int, int>> rotational_pairs(int j, int parity) {
  std::vector<std::pair<int, int>> pairs;
  // t = 0..2J: Ka = (t + 1)/2, Kc = J - t/2, Ka - Kc ascending.
  for (int t = 0; t <= 2 * j; ++t) {
    const int ka = (t + 1) / 2, kc = j - t / 2;
    if ((kc % 2 == 0 ? 1 : -1) == parity) pairs.push_back({ka, kc});
  }
  return pairs;
}

int exchange_character(const Quanta& parent, int ka, int kc) { return (parent.v3 + ka + kc) % 2 == 0 ? 1 : -1; }

const char* c2v_symmetry(int exchange, int parity) {
  if (exchange > 0) return parity > 0 ? "A1" : "A2";
  return parity > 0 ? "B2" : "B1";
}

std::vector<RotationalLabel> assign_rotational_labels(const RotationalBlock& block, const StretchSet& stretch,
                                                      std::span<const FullGridLevel> levels, double reference,
                                                      double limit) {
  const int n1 = block.r1.size(), n2 = block.r2.size(), m = n1 * n2;
  assert(stretch.points == m && !block.blocks.empty());
  assert(static_cast<int>(block.blocks.size()) == block.j - block.kmin + 1);
  // g1 + g2 at each radial point, and <g2>_s for the constant of each block.
  std::vector<double> gsum(m), g2(m);
  for (int i = 0; i < n1; ++i)
    for (int j = 0; j < n2; ++j) {
      gsum[i * n2 + j] = block.r1.g[i] + block.r2.g[j];
      g2[i * n2 + j] = block.r2.g[j];
    }
  std::vector<double> g2_mean(stretch.count);
  for (int s = 0; s < stretch.count; ++s) {
    const double* phi = stretch.vectors.data() + static_cast<std::size_t>(m) * s;
    double sum = 0.0;
    for (int p = 0; p < m; ++p) sum = sum + phi[p] * phi[p] * g2[p];
    g2_mean[s] = sum;
  }
  const double jj = static_cast<double>(block.j) * (block.j + 1);
  std::vector<BendSet> bends;
  std::vector<std::vector<double>> shifts;
  bends.reserve(block.blocks.size());
  shifts.reserve(block.blocks.size());
  for (const AngularBlock& a : block.blocks) {
    bends.push_back(bend_states(stretch, {a.nx, a.t, a.v, gsum}));
    // The constant falls with k and can be negative: J = 2 gives 6 at k = 0 and 6 - 8 = -2 at k =
    // 2.
    const double c = jj - 2.0 * a.k * a.k;
    std::vector<double> shift(stretch.count);
    for (int s = 0; s < stretch.count; ++s) shift[s] = g2_mean[s] * c;
    shifts.push_back(std::move(shift));
  }
  // The parts point into bends and shifts, so they are built only after both vectors have their
  // final size; growing either later could leave them dangling.
  std::vector<BendBlock> parts;
  for (std::size_t k = 0; k < bends.size(); ++k) parts.push_back({&bends[k], shifts[k]});
  std::vector<std::span<const double>> vectors(levels.size());
  for (std::size_t l = 0; l < levels.size(); ++l) vectors[l] = levels[l].vector;
  // This equals the number of pairs rotational_pairs returns for the block: J = 1 with kmin = 0
  // has two of each.
  const int capacity = block.j - block.kmin + 1;
  const std::vector<Label> parents =
      label_levels(stretch, parts, vectors, reference + limit + kWindowAboveCm1 / kAutocm, capacity);

  // Within each parent, ascending energy: the rotational pairs in order.
  std::vector<RotationalLabel> labels(levels.size());
  std::vector<std::size_t> order(levels.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  // Only indices are sorted, so labels stay in the caller's order, and levels of equal energy keep
  // their given order.
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return levels[a].energy < levels[b].energy; });
  const std::vector<std::pair<int, int>> pairs = rotational_pairs(block.j, block.parity());
  std::vector<std::pair<Quanta, int>> taken;  // parent, levels given so far
  for (const std::size_t l : order) {
    const Quanta q = parents[l].quanta();
    auto it = std::find_if(taken.begin(), taken.end(), [&](const auto& t) { return t.first == q; });
    if (it == taken.end()) {
      taken.push_back({q, 0});
      it = taken.end() - 1;
    }
    // The count goes on rising past the last pair while the rank is held there: with two pairs, a
    // third level gets min(2, 1) = 1.
    const int rank = std::min(it->second++, static_cast<int>(pairs.size()) - 1);
    labels[l] = {parents[l], pairs[rank].first, pairs[rank].second};
  }
  return labels;
}

}  // namespace wexla::assignment
