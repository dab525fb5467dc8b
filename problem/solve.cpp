/*
 * Walks a problem's groups in order, solves each by its method and hands the result to a callback
 * before the next one starts. One Reference is carried through the loop: the group starting at
 * block 0 writes it and later groups read it, so that group must come first and be direct. The
 * solvers number blocks from 0 within a group, and levels, runs and progress are shifted to the
 * problem's numbering on the way out. Collecting a whole spectrum is just one such callback.
 */
#include "problem/solve.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "common/fatal.h"
#include "parallel/thread_team.h"
#include "rovib/rotational_hamiltonian.h"

namespace wexla::problem {

void on_threads(int threads, const std::function<void()>& work) {
  try {
    work();
  } catch (const parallel::ThreadStartError& e) {
    throw Fatal(
        "cannot start " + std::to_string(threads) + " threads: " + e.code().message() + " (ask fewer with --threads)",
        kIoStatus);
  }
}

rovib::FilteredSettings filtered_settings(const lanczos::Settings& settings) {
  rovib::FilteredSettings f;
  f.bound_max = settings.bound_max;
  f.margin = settings.margin;
  f.solver = settings;
  return f;
}

namespace {

using OnProgress = std::function<void(const lanczos::Progress&)>;

// The solver's progress with the group's places turned into the problem's
// block indices.
OnProgress in_problem(const OnProgress& progress, int first) {
  // An empty function stays empty: wrapped, it would look callable and throw
  // std::bad_function_call when called. The wrapper holds progress by reference, so the caller's
  // function must outlive the solve.
  if (!progress) return {};
  return [&progress, first](const lanczos::Progress& p) {
    lanczos::Progress q = p;
    q.block += first;
    progress(q);
  };
}

// Group 0 holds block 0: its lowest level and limit are the run's.
GroupLevels solve_direct(Problem& problem, const Group& group, const lanczos::Settings& settings,
                         const OnProgress& progress, Reference& reference) {
  const std::vector<lanczos::Block> blocks = problem.solver_blocks(group);
  lanczos::Spectrum spectrum = lanczos::solve_spectrum(blocks, settings, in_problem(progress, group.first));
  // Set before the result is built, since GroupLevels takes its own copy of the reference.
  if (group.first == 0) reference = {spectrum.lowest, spectrum.limit};
  GroupLevels out{group, reference, std::move(spectrum.levels), std::move(spectrum.runs)};
  // In a group whose first block is 4, the solver's block 1 becomes 5.
  for (lanczos::Level& l : out.levels) l.block += group.first;
  for (lanczos::BlockRun& r : out.runs) r.block += group.first;
  return out;
}

GroupLevels solve_on_filter(Problem& problem, const Group& group, const Reference& reference,
                            const lanczos::Settings& settings, const OnProgress& progress) {
  const std::vector<lanczos::Block> blocks = problem.solver_blocks(group);
  // Starting from the limit keeps the filter's top from falling below it, whatever the blocks' own
  // tops are.
  double top = reference.limit;
  for (int b = group.first; b < group.end(); ++b)
    top = std::max(top, rovib::rotational_spectrum_top(problem.rotational_basis(b)));
  rovib::FilteredSpectrum spectrum = rovib::solve_filtered(
      blocks, reference.lowest, reference.limit, top, filtered_settings(settings), in_problem(progress, group.first));
  GroupLevels out{group, reference, std::move(spectrum.levels), std::move(spectrum.runs)};
  for (lanczos::Level& l : out.levels) l.block += group.first;
  for (lanczos::BlockRun& r : out.runs) r.block += group.first;
  return out;
}

}  // namespace

Reference solve_groups(Problem& problem, lanczos::Settings settings, int threads, const OnProgress& progress,
                       const std::function<void(GroupLevels&)>& on_group) {
  settings.threads = threads;
  settings.page_ahead = threads >= 2;
  Reference reference;
  // The callback runs inside this guard too, so a thread it fails to start also ends as Fatal;
  // other exceptions pass through unchanged.
  on_threads(threads, [&] {
    for (const Group& group : problem.groups()) {
      GroupLevels levels = group.method == Method::direct
                               ? solve_direct(problem, group, settings, progress, reference)
                               : solve_on_filter(problem, group, reference, settings, progress);
      // The levels die at the end of this iteration, so the callback must move out whatever it
      // keeps.
      on_group(levels);
    }
  });
  return reference;
}

lanczos::Spectrum solve(Problem& problem, lanczos::Settings settings, int threads, const OnProgress& progress) {
  lanczos::Spectrum spectrum;
  const Reference reference = solve_groups(problem, settings, threads, progress, [&](GroupLevels& g) {
    for (lanczos::Level& l : g.levels) spectrum.levels.push_back(std::move(l));
    for (lanczos::BlockRun& r : g.runs) spectrum.runs.push_back(r);
    // Released before the next group is solved, so operators don't pile up across groups.
    for (int b = g.group.first; b < g.group.end(); ++b) problem.release(b);
  });
  spectrum.lowest = reference.lowest;
  spectrum.limit = reference.limit;
  // The groups come in the block order: on a tie the lower block stays first.
  std::stable_sort(spectrum.levels.begin(), spectrum.levels.end(),
                   [](const lanczos::Level& x, const lanczos::Level& y) { return x.energy < y.energy; });
  return spectrum;
}

}  // namespace wexla::problem
