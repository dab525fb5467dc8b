#pragma once
// The finished blocks of a run, handed to the stages that need the levels'
// vectors: the table's rows, saved states written block by block, transitions
// between the blocks of J and J - 1. A run of many J cannot hold every level's
// vector at once, so it holds a block's vectors only until its consumers have
// seen them.
//
// The contract (problem::Run, run.h):
//   - Run::solve hands every block of the problem (Problem::blocks(), listed or
//     not; a block run for the limit only, or one without a level below the
//     limit, comes with no levels) to every consumer registered with
//     Run::deliver_to, IN THE PROBLEM'S BLOCK ORDER (J ascending, + before -;
//     A1 before B2 at J = 0), whatever order the blocks finish in: the run
//     holds a finished block until those before it are in (within its memory
//     estimate). One block at a time, on the thread that called solve, to the
//     consumers in the order they were registered.
//   - A block comes with its key and place in the problem, its levels in
//     ascending energy (the solver's level: energy and bound in hartree,
//     copies, the normalised vector in the block's own basis; and the level's
//     row of the table: energies in cm-1, labels, symmetry, spin), and the
//     block's basis. The vector's layout is the basis's: a rotational block's
//     and a full-grid block's rovib::RotationalBasis::index(k, i, j, a) (k
//     slowest, then R1's point i, R2's point j, the angular point a of block
//     k), the half grids' pair functions of rovib::Basis for the block's
//     exchange block (rovib::Basis::unpack gives the full grid).
//   - What a FinishedBlock points to is valid during on_block only: once every
//     consumer has returned, the run frees the block's vectors and operator. A
//     consumer that needs a block later keeps what it needs itself (a copy of
//     the vectors; the basis by its shared pointer, which keeps it alive).
//   - The rows' numbers (1, 2, ... in ascending energy over every block) are
//     not known until every block is in: delivered rows have number 0, and
//     row.column, the level's place in its block, is what names a level then.
//     Checks that see the whole run may still mark a delivered label
//     uncertain. on_end gets the final table: its rows carry block and column,
//     so that a consumer can map what it wrote to the table's numbers.
//   - A consumer that throws (a Fatal for an output it cannot write) ends the
//     run with that exception; no later block is delivered.
#include <memory>
#include <span>

#include "lanczos/solver.h"
#include "problem/problem.h"
#include "problem/table.h"
#include "rovib/basis.h"
#include "rovib/rotational_basis.h"

namespace wexla::problem {

struct FinishedBlock {
  int index = 0;                 // the block's place in Problem::blocks()
  const Block* block = nullptr;  // key, seed, dimension, listed, kmin
  // The block's levels in ascending energy, levels[c] and rows[c] the same
  // level (rows[c].column == c).
  std::span<const lanczos::Level> levels;
  std::span<const LevelRow> rows;
  // The basis of the vectors: `basis` for the full-grid and rotational kinds,
  // `half_basis` (alive as long as the problem) for the half grids.
  std::shared_ptr<const rovib::RotationalBasis> basis;
  const rovib::Basis* half_basis = nullptr;
};

class BlockConsumer {
public:
  virtual ~BlockConsumer() = default;
  // Block `block`, in the problem's order (above).
  virtual void on_block(const FinishedBlock& block) = 0;
  // After the last block, with the run's final table (numbers, labels, checks,
  // warnings).
  virtual void on_end(const Table& /*table*/) {}
};

}  // namespace wexla::problem
