#pragma once
// The levels of a problem's blocks by the Lanczos solver (lanczos/solver.h):
// every block built (problem.h), block 0 fixing the limit, every level up to
// the limit of `settings` above the lowest, with its vector when
// settings.vectors.
//
// The solver shares `threads` out over the blocks (lanczos::plan_slots: from
// two threads on, blocks run at the same time); from two threads, helpers
// bring in the pages of the kept vectors. `settings`' threads and page_ahead
// are set here; every other setting is used as given. The levels are the same
// bits for any thread count. A thread count the system cannot start ends the
// run through Fatal (status 2), naming it.
#include <functional>

#include "lanczos/solver.h"
#include "problem/problem.h"

namespace wexla::problem {

lanczos::Spectrum solve(Problem& problem, lanczos::Settings settings, int threads,
                        const std::function<void(const lanczos::Progress&)>& progress = {});

// Runs `work`; a thread it cannot start (parallel::ThreadStartError) ends the
// run through Fatal (status 2): "cannot start N threads: <why> (ask fewer
// with --threads)".
void on_threads(int threads, const std::function<void()>& work);

}  // namespace wexla::problem
