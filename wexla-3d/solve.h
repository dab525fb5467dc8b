#pragma once
// The levels of one grid as wexla-3d solves them: the A1 and B2 block
// Hamiltonians of the basis (rovib/block_hamiltonian.h) and the Lanczos solver
// on both (lanczos/solver.h), A1 its block 0 (it fixes the limit), every level
// up to the limit of `settings` above the lowest.
//
// The solver shares `threads` out over the two blocks (lanczos::plan_slots:
// from two threads on the blocks run at the same time); from two threads,
// helpers bring in the pages of the kept vectors. `settings`' threads and
// page_ahead are set here; every other setting is used as given. The levels
// are the same bits for any thread count. A thread count the system cannot
// start ends the run through Fatal (status 2), naming it.
#include <array>
#include <cstdint>
#include <functional>
#include <span>

#include "lanczos/solver.h"
#include "rovib/basis.h"
#include "wexla-3d/options.h"

namespace wexla::app3d {

// Start-vector seeds of A1 and B2.
inline constexpr std::array<std::uint64_t, 2> kSeeds = {1, 2};

// The solver's tolerances as the program states them, cm-1 (the JSON's
// "solver" member prints these numbers): the residual bound of a converged
// level (the default of --bound-max), the distance within which copies are
// one level, and how far above the limit Ritz values are examined.
inline constexpr double kBoundMaxCm1 = 1e-3;
inline constexpr double kMergeTolCm1 = 1e-4;
inline constexpr double kMarginCm1 = 500.0;

// `requested` (--threads) when above 0, else one per core the process may
// run on (its CPU affinity); the solver uses no more of them than the blocks'
// applies are worth.
int thread_count(int requested);

// The solver's settings of the options (--limit, --max-steps, --bound-max)
// and the tolerances above. The solver works in hartree: each energy in cm-1
// is divided by kAutocm here, once; its copy rule decides on the values in
// cm-1 (rule_scale kAutocm), as wexla-levels' does on its report. The ways of
// sharing the work are solve_blocks'.
lanczos::Settings solver_settings(const Options& o);

// The solver on `blocks` with `threads` threads, helpers bringing in the
// kept vectors' pages from two threads on; `settings`' threads and page_ahead
// are set here. A thread count the system cannot start ends the run through
// Fatal (status 2), naming it.
lanczos::Spectrum solve_blocks(std::span<const lanczos::Block> blocks, lanczos::Settings settings, int threads,
                               const std::function<void(const lanczos::Progress&)>& progress = {});

lanczos::Spectrum solve_grid(const rovib::Basis& basis, lanczos::Settings settings, int threads,
                             const std::function<void(const lanczos::Progress&)>& progress = {});

}  // namespace wexla::app3d
