#pragma once
// A real symmetric operator on the vectors of one symmetry block: what the
// Lanczos recursion needs of the Hamiltonian, and all it needs.
//
// The solver owns the threads: apply runs its work on the team it is given
// (the team of the block's slot, thread_team.h). An operator holds its work
// storage only, so one object serves one apply at a time; blocks that run at
// the same time are distinct objects.
#include <cstddef>
#include <span>
#include <vector>

#include "parallel/thread_team.h"

namespace wexla::lanczos {

class BlockOperator {
public:
  virtual ~BlockOperator() = default;
  // Length of the block's vectors.
  virtual int dim() const = 0;
  // out = H in; in.size() == out.size() == dim(), in and out distinct, on
  // `team` (not running anything else meanwhile). The same input gives the
  // same bits, whatever the team's size.
  virtual void apply(std::span<const double> in, std::span<double> out, parallel::ThreadTeam& team) = 0;
  // Multiplications and additions of one apply: the solver shares out the
  // threads by it.
  virtual double flops() const = 0;
  // The layout of the output among the pieces of apply's team runs: element
  // starts[p] is where the outputs of piece p begin, each running to the next
  // larger start (the last to dim()). The recursion gives its own vector work
  // the same pieces (parallel::ChunkPieces), so that a team's thread sums and
  // updates the elements it wrote. Empty (the default): no layout.
  virtual std::vector<std::size_t> piece_starts() const { return {}; }
};

}  // namespace wexla::lanczos
