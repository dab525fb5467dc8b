/*
 * Converts the program's options to solver settings in hartree and runs the Lanczos solver on
 * symmetry blocks. solve_grid builds the two blocks of a basis and hands them to solve_blocks,
 * which sets the threading fields and turns a failed thread start into a Fatal.
 */
#include "wexla-3d/solve.h"

#include <string>

#include "common/fatal.h"
#include "parallel/cores.h"
#include "parallel/thread_team.h"
#include "potential/bdata.h"
#include "rovib/block_hamiltonian.h"

namespace wexla::app3d {

int thread_count(int requested) { return requested > 0 ? requested : parallel::available_cores(); }

lanczos::Settings solver_settings(const Options& o) {
  lanczos::Settings settings;
  settings.limit = o.limit_cm1 / kAutocm;
  // Without --max-steps the default step cap of lanczos::Settings stays in force.
  if (o.max_steps) settings.max_steps = *o.max_steps;
  settings.bound_max = o.bound_max_cm1.value_or(kBoundMaxCm1) / kAutocm;
  settings.merge_tol = kMergeTolCm1 / kAutocm;
  settings.margin = kMarginCm1 / kAutocm;
  settings.rule_scale = kAutocm;
  return settings;
}

lanczos::Spectrum solve_blocks(std::span<const lanczos::Block> blocks, lanczos::Settings settings, int threads,
                               const std::function<void(const lanczos::Progress&)>& progress) {
  // settings is a by-value copy, so the caller's own threads and page_ahead keep their values.
  settings.threads = threads;
  settings.page_ahead = threads >= 2;
  try {
    // Exceptions other than ThreadStartError pass through to the caller unchanged.
    return lanczos::solve_spectrum(blocks, settings, progress);
  } catch (const parallel::ThreadStartError& e) {
    throw Fatal(
        "cannot start " + std::to_string(threads) + " threads: " + e.code().message() + " (ask fewer with --threads)",
        kIoStatus);
  }
}

lanczos::Spectrum solve_grid(const rovib::Basis& basis, lanczos::Settings settings, int threads,
                             const std::function<void(const lanczos::Progress&)>& progress) {
  rovib::BlockHamiltonian a1(basis, rovib::Block::a1);
  rovib::BlockHamiltonian b2(basis, rovib::Block::b2);
  // The entries point at the local a1 and b2, which must live until solve_blocks returns.
  const lanczos::Block blocks[] = {{&a1, kSeeds[0], false}, {&b2, kSeeds[1], false}};
  return solve_blocks(blocks, settings, threads, progress);
}

}  // namespace wexla::app3d
