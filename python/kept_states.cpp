/*
 * Files each delivered block's levels and basis by block index, then takes the block and column of
 * each row from the final table. Looking up a vector by row goes through both, so it needs on_end
 * to have run.
 */
#include "python/kept_states.h"

namespace wexla::python {

void KeptStates::on_block(const problem::FinishedBlock& block) {
  const auto b = static_cast<std::size_t>(block.index);
  // Blocks may come in any order: an index passed over gets an entry with delivered still false.
  if (blocks_.size() <= b) blocks_.resize(b + 1);
  Kept& k = blocks_[b];
  k.delivered = true;
  k.basis = block.basis;
  k.levels.assign(block.levels.begin(), block.levels.end());
}

void KeptStates::on_end(const problem::Table& table) {
  rows_.clear();
  for (const problem::LevelRow& r : table.rows) rows_.push_back({r.block, r.column});
}

std::span<const double> KeptStates::vector(std::size_t row) const {
  const Place& p = rows_.at(row);
  return blocks_.at(static_cast<std::size_t>(p.block)).levels.at(static_cast<std::size_t>(p.column)).vector;
}

std::span<const lanczos::Level> KeptStates::levels(int block) const {
  return blocks_.at(static_cast<std::size_t>(block)).levels;
}

std::shared_ptr<const rovib::RotationalBasis> KeptStates::basis_of(int block) const {
  return blocks_.at(static_cast<std::size_t>(block)).basis;
}

const rovib::RotationalBasis* KeptStates::basis(int block) const {
  return blocks_.at(static_cast<std::size_t>(block)).basis.get();
}

}  // namespace wexla::python
