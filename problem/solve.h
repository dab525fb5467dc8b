#pragma once
// The levels of a problem's blocks, group after group (Problem::groups()):
// every level up to the limit of `settings` above the J = 0 ground level (the
// lowest level of block 0), with its vector when settings.vectors.
//
//   direct group    lanczos::solve_spectrum on the group's blocks, block 0
//                   first: it fixes the lowest level and the limit (the lowest
//                   Ritz value of block 0 at its last check plus
//                   settings.limit), which every later group takes as given;
//   filtered group  rovib::solve_filtered on the group's blocks below that
//                   limit, the filter's top the largest
//                   rovib::rotational_spectrum_top of the group's blocks, its
//                   tolerances filtered_settings(settings).
// Within a group the solver shares `threads` out over the blocks
// (lanczos::plan_slots: from two threads on, blocks run at the same time);
// from two threads, helpers bring in the pages of the kept vectors.
// `settings`' threads and page_ahead are set here; every other setting is
// used as given. A group's levels are the same bits for any thread count, and
// depend on the group alone (its blocks, block 0's limit). A thread count the
// system cannot start ends the run through Fatal (status 2), naming it.
#include <functional>
#include <vector>

#include "lanczos/solver.h"
#include "problem/problem.h"
#include "rovib/filtered_solver.h"

namespace wexla::problem {

// A solved group: its levels (the problem's block indices) in ascending
// energy, the lower block first on a tie, and the runs of its blocks in the
// block order (BlockRun::block the problem's index; a filtered block's step is
// a step of the recursion on its filter, its matvecs applications of the
// filter).
// The lowest level and the limit, both hartree, fixed by group 0.
struct Reference {
  double lowest = 0;
  double limit = 0;
};

struct GroupLevels {
  Group group;
  Reference reference;  // the run's (group 0's)
  std::vector<lanczos::Level> levels;
  std::vector<lanczos::BlockRun> runs;
};

// The filtered solve's settings for a run of `settings` (hartree): the
// filter's own degree, gap, copy tolerance and polish
// (rovib::FilteredSettings' defaults), the residual bound aimed at and the
// margin of `settings`, and its steps, checks, kept vectors, threads and
// paging for the recursion.
rovib::FilteredSettings filtered_settings(const lanczos::Settings& settings);

// Solves the groups in order, handing each to `on_group` as it is done (its
// vectors then freed with it unless on_group keeps them). Returns group 0's
// reference. The operators of a group's blocks are built when it starts;
// `on_group` may release them (Problem::release).
// `progress` (if set) is called with the problem's block indices.
Reference solve_groups(Problem& problem, lanczos::Settings settings, int threads,
                       const std::function<void(const lanczos::Progress&)>& progress,
                       const std::function<void(GroupLevels&)>& on_group);

// Every group solved (solve_groups), every level in one spectrum: ascending
// energy, the lower block first on a tie; its runs one per block in the block
// order. Each group's operators are released when it is done.
lanczos::Spectrum solve(Problem& problem, lanczos::Settings settings, int threads,
                        const std::function<void(const lanczos::Progress&)>& progress = {});

// Runs `work`; a thread it cannot start (parallel::ThreadStartError) ends the
// run through Fatal (status 2): "cannot start N threads: <why> (ask fewer
// with --threads)".
void on_threads(int threads, const std::function<void()>& work);

}  // namespace wexla::problem
