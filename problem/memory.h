#pragma once
// The memory a run may take, estimated from the problem's blocks before the
// work, for the refusal of a run that cannot fit, for --help and the JSON.
//
// The solver's storage (lanczos/storage.h: lanczos::solver_storage) for the
// problem's blocks (problem.h: their dimensions known before they are built)
// with L_b levels of block b (expected_levels of problem.h up to the limit,
// at most the block's dimension, at least one in block 0 when it is listed)
// and every step the cap K allows (--max-steps, else the solver's), as when
// the blocks run at the same time (2 threads or more):
//   kept Lanczos vectors  each block's share of the solver's kept_bytes (1 GB
//                         for all blocks together, in proportion to their
//                         sizes), at most K dim_b;
//   level vectors         the coefficients L_b K, the levels' eigenvectors
//                         L_b dim_b and the second pass's panel of each block;
//   grid and recursion    the recursion and the checks of each block, the
//                         blocks' bases and operators (Problem::storage_bytes:
//                         six full grids of nr nr2 nx values at J = 0, each
//                         rotational block's potential of every projection
//                         and work grids), and 64 MB for the program itself.
// The estimate depends on the options alone, not on the thread count, so the
// JSON that carries it is the same for any; the stacks of the threads (8 MB
// each) come on top where the estimate is compared with the machine. The kept
// vectors are reserved at their whole share, so the estimate is what the run
// may take at most; the pages it touches depend on the steps it makes.
#include <optional>

#include "common/machine_memory.h"
#include "problem/problem.h"

namespace wexla::problem {

struct MemoryEstimate {
  double kept_bytes = 0;
  double level_bytes = 0;
  double grid_bytes = 0;  // grid, recursion and program
  double total() const { return kept_bytes + level_bytes + grid_bytes; }
};

// `max_steps`: --max-steps if given, else the solver's cap.
MemoryEstimate memory_estimate(const Problem& problem, double limit_cm1, std::optional<int> max_steps);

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

}  // namespace wexla::problem
