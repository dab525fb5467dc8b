#pragma once
// The memory a run of wexla-3d may take, estimated from its sizes before the
// work, for the refusal of a run that cannot fit, for --help and the JSON.
//
// The solver's storage (lanczos/storage.h: lanczos::solver_storage) for the A1
// and B2 blocks of the grid (the one full-grid block of a molecule without
// exchange symmetry), with L_b levels of block b (rovib::expected_levels up to
// the limit with the molecule's frequencies, at most the block's size, at
// least one A1 level) and every
// step the cap K allows (--max-steps, else the solver's), as when the blocks
// run at the same time (2 threads or more):
//   kept Lanczos vectors  each block's share of the solver's kept_bytes (1 GB
//                         for both blocks together, in proportion to their
//                         sizes), at most K dim_b;
//   level vectors         the coefficients L_b K, the levels' eigenvectors
//                         L_b dim_b and the second pass's panel of each block;
//   grid and recursion    the recursion and the checks of each block, 6 full
//                         grids (nr^2 nx: the potential, two work grids per
//                         block Hamiltonian, the program's own), and 64 MB for
//                         the program itself.
// The estimate depends on the options alone, not on the thread count, so the
// JSON that carries it is the same for any; the stacks of the threads (8 MB
// each) come on top where the estimate is compared with the machine. The kept
// vectors are reserved at their whole share, so the estimate is what the run
// may take at most; the pages it touches depend on the steps it makes.
// With --J the same parts for the rotational blocks (rotation_run.h): every
// (J, parity) block of the list and the (J = 0, +) reference, each with
// blocks = J - kmin + 1 projections of nr^2 nx points (dim_b = blocks nr^2
// nx), L_b = blocks x (the J = 0 count of A1 and B2 levels) levels (each
// vibrational level has one rotational level per projection in the block, the
// rotational energy only lowers the count), the basis and operator of every
// block (rovib::rotational_storage_bytes: the potential of every projection,
// five work grids) in place of the 6 full grids.
// run_memory_estimate is the one place that knows these sizes.
#include <optional>

#include "common/machine_memory.h"
#include "wexla-3d/options.h"

namespace wexla::app3d {

struct MemoryEstimate {
  double kept_bytes = 0;
  double level_bytes = 0;
  double grid_bytes = 0;  // grid, recursion and program
  double total() const { return kept_bytes + level_bytes + grid_bytes; }
};

MemoryEstimate run_memory_estimate(const Options& options);

// The stacks of `threads` threads, bytes.
double stack_bytes(int threads);

// Ends the run before the work (io_error("command line", ...), status 2) when
// the estimate and the stacks of `threads` threads exceed the memory the run
// may take (common/machine_memory.h):
//   the run may need 1.18 GB (1.07 GB of kept Lanczos vectors, 16.5 MB of
//   level vectors, 16.8 MB of stacks for 2 threads), more than the
//   address-space limit (ulimit -v), 307 MB: lower --limit, --max-steps,
//   --threads or the grid (--nr, --nx)
// Nothing when no ceiling is known.
void refuse_beyond(const MemoryEstimate& estimate, int threads, const std::optional<MemoryCeiling>& ceiling);

}  // namespace wexla::app3d
