#pragma once
// The memory a run of wexla-3d may take, estimated from its sizes before the
// work, for the refusal of a run that cannot fit, for --help and the JSON.
//
// In doubles of 8 bytes, with L_b levels of block b (rovib::expected_levels
// up to the limit, at most the block's size, at least one A1 level) and K the
// step cap (--max-steps, else the solver's):
//   kept Lanczos vectors  min(store, K dim_b) for each block, as when the
//                         blocks run at the same time (2 threads or more; one
//                         thread keeps one storage and takes less); store =
//                         the solver's store_mb megabytes (lanczos/solver.h);
//   level vectors         (2 L_b + 16) dim_b + L_b K per block: the Ritz
//                         vectors being summed and the levels' eigenvectors;
//   grid and recursion    6 full grids (nr^2 nx: the potential, two work
//                         grids per block Hamiltonian, the program's own)
//                         + 6 dim_b + 20 K per block, and 64 MB for the
//                         program itself.
// The estimate depends on the options alone, not on the thread count, so the
// JSON that carries it is the same for any; the stacks of the threads (8 MB
// each) come on top where the estimate is compared with the machine. The kept
// vectors are reserved at their whole size, so the estimate is what the run
// may take at most; the pages it touches depend on the steps it makes.
// run_memory_estimate is the one place that knows these sizes: a better
// estimate (from the solver's own accounting) replaces it here.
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
