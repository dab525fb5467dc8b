#pragma once
// The eigenvectors of a run's levels and the bases of their blocks, kept from
// the finished blocks as the run delivers them (problem/finished_block.h: the
// run frees a block's vectors once its consumers have seen it), for the
// Python module's wexla.states (each level's vector in its block's layout,
// found by the level's row of the final table) and for a line list made
// after the run (the blocks handed again to a transitions stage).
#include <cstddef>
#include <memory>
#include <span>
#include <vector>

#include "lanczos/solver.h"
#include "problem/finished_block.h"
#include "problem/table.h"
#include "rovib/basis.h"
#include "rovib/rotational_basis.h"

namespace wexla::python {

class KeptStates final : public problem::BlockConsumer {
public:
  // A copy of every level's vector of the block; its basis (full grid and
  // rotational kinds) held.
  void on_block(const problem::FinishedBlock& block) override;
  // The table's rows, whose (block, column) name the kept vectors.
  void on_end(const problem::Table& table) override;

  // The vector of the table's row `row` (0-based), in its block's basis.
  std::span<const double> vector(std::size_t row) const;
  // Block `block`'s levels as the run delivered them (energies, bounds,
  // vectors), in ascending energy; none for a block without levels.
  std::span<const lanczos::Level> levels(int block) const;
  // Whether block `block` was delivered.
  bool has(int block) const { return static_cast<std::size_t>(block) < blocks_.size() && blocks_[block].delivered; }
  // Row `row`'s block (its index in the problem).
  int block_of(std::size_t row) const { return rows_.at(row).block; }
  // The basis of a block of the full-grid and rotational kinds; null for the
  // half grids (their basis lives as long as the problem).
  const rovib::RotationalBasis* basis(int block) const;
  std::shared_ptr<const rovib::RotationalBasis> basis_of(int block) const;
  std::size_t rows() const { return rows_.size(); }

private:
  struct Kept {
    bool delivered = false;
    std::vector<lanczos::Level> levels;  // by column
    std::shared_ptr<const rovib::RotationalBasis> basis;
  };
  std::vector<Kept> blocks_;  // by block index
  struct Place {
    int block = 0, column = 0;
  };
  std::vector<Place> rows_;  // by table row
};

}  // namespace wexla::python
