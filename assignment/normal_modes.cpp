/*
 * Labels the J = 0 levels one exchange block at a time. The stretch states of both blocks are
 * built once; then each block with levels gathers them, solves its bend states on its own pair
 * grid and hands both sets to label_levels. Member indices carry the block's results back to the
 * caller's order.
 */
#include "assignment/normal_modes.h"

#include <algorithm>
#include <cassert>
#include <cstddef>

#include "potential/bdata.h"

namespace wexla::assignment {

std::vector<Label> assign_labels(const rovib::Basis& basis, std::span<const LevelVector> levels, double limit,
                                 const Surface& surface) {
  std::vector<Label> labels(levels.size());
  if (levels.empty()) return labels;
  const double lowest = std::min_element(levels.begin(), levels.end(), [](const LevelVector& a, const LevelVector& b) {
                          return a.energy < b.energy;
                        })->energy;
  const std::array<StretchSet, 2> stretch =
      symmetric_stretch_states(basis, surface, limit + kStretchAboveCm1 / kAutocm);
  // Measured from the lowest level of either block, so A1 and B2 share one cut-off; the cm-1
  // constant is converted because all energies here are in hartree.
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
    std::vector<std::span<const double>> vectors(nl);
    for (int l = 0; l < nl; ++l) {
      vectors[l] = levels[members[l]].vector;
      assert(vectors[l].size() == static_cast<std::size_t>(basis.dim(block)));
    }
    // One angular block with an empty shift adds no constant to E0; the default capacity of 1
    // offers each product to the assignment once.
    const std::vector<Label> block_labels = label_levels(set, std::vector<BendBlock>{{&bend, {}}}, vectors, top);
    for (int l = 0; l < nl; ++l) labels[members[l]] = block_labels[l];
  }
  return labels;
}

}  // namespace wexla::assignment
