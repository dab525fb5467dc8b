/*
 * Splits the levels by exchange block, has each block labelled on its own, and puts the labels
 * back in the callers' order. The stretch states are computed once for both blocks; the bend
 * states are built per block from them, and label_levels then does the projection and the
 * assignment.
 */
#include "assignment/normal_modes.h"

#include <algorithm>
#include <cassert>
#include <cstddef>

#include "potential/constants.h"

namespace wexla::assignment {

std::vector<Label> assign_labels(const rovib::Basis& basis, std::span<const LevelVector> levels, double limit,
                                 const Surface& surface) {
  std::vector<Label> labels(levels.size());
  // The minimum below is dereferenced, which needs at least one level.
  if (levels.empty()) return labels;
  // Taken over both blocks, so that their label windows end at the same absolute energy.
  const double lowest = std::min_element(levels.begin(), levels.end(), [](const LevelVector& a, const LevelVector& b) {
                          return a.energy < b.energy;
                        })->energy;
  const std::array<StretchSet, 2> stretch =
      symmetric_stretch_states(basis, surface, limit + kStretchAboveCm1 / kAutocm);

  for (const rovib::Block block : {rovib::Block::a1, rovib::Block::b2}) {
    std::vector<std::size_t> members;
    std::vector<std::span<const double>> vectors;
    for (std::size_t i = 0; i < levels.size(); ++i) {
      if (levels[i].block != block) continue;
      members.push_back(i);
      vectors.push_back(levels[i].vector);
    }
    if (members.empty()) continue;
    const std::vector<Label> block_labels =
        label_exchange_block(basis, block, stretch[block == rovib::Block::a1 ? 0 : 1], vectors, lowest, limit);
    // members holds the position in levels of each vector handed over, in the same order, which
    // undoes the split.
    for (std::size_t l = 0; l < members.size(); ++l) labels[members[l]] = block_labels[l];
  }
  return labels;
}

std::vector<Label> label_exchange_block(const rovib::Basis& basis, rovib::Block block, const StretchSet& stretch,
                                        std::span<const std::span<const double>> vectors, double reference,
                                        double limit) {
  for ([[maybe_unused]] const std::span<const double> v : vectors)
    assert(v.size() == static_cast<std::size_t>(basis.dim(block)));
  const PairGrid grid = pair_grid(basis, block);
  const BendSet bend = bend_states(stretch, {basis.nx(), basis.t_x(), grid.v, grid.gsum});
  // A single angular block with an empty shift: its bend energies enter the zero-order energies
  // unchanged.
  return label_levels(stretch, std::vector<BendBlock>{{&bend, {}}}, vectors,
                      reference + limit + kWindowAboveCm1 / kAutocm);
}

}  // namespace wexla::assignment
