#pragma once
// The levels of one grid as wexla-3d solves them: the A1 and B2 block
// Hamiltonians of the basis (rovib/block_hamiltonian.h) and the Lanczos solver
// on both (lanczos/solver.h), A1 its block 0, every level up to the limit of
// `settings` above the lowest.
//
// Two or more threads: the blocks run at the same time, each with its own team
// (A1, which takes more steps, gets the odd thread), and helpers bring in the
// pages of the kept vectors; one thread: one team of one, the blocks one after
// the other. `settings`' ways of sharing the work (blocks_together,
// page_ahead, teams) are set here; every other setting is used as given. The
// levels are the same bits for any thread count.
#include <functional>

#include "lanczos/solver.h"
#include "rovib/basis.h"

namespace wexla::app3d {

// `requested` (--threads) when above 0, else rovib::default_threads of the
// basis with the machine's cores.
int thread_count(int requested, const rovib::Basis& basis);

lanczos::Spectrum solve_grid(const rovib::Basis& basis, lanczos::Settings settings, int threads,
                             const std::function<void(const lanczos::Progress&)>& progress = {});

}  // namespace wexla::app3d
