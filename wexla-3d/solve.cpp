#include "wexla-3d/solve.h"

#include <thread>

#include "parallel/thread_team.h"
#include "rovib/block_hamiltonian.h"

namespace wexla::app3d {

int thread_count(int requested, const rovib::Basis& basis) {
  if (requested > 0) return requested;
  const unsigned cores = std::thread::hardware_concurrency();
  return rovib::default_threads(basis, cores > 0 ? static_cast<int>(cores) : 1);
}

lanczos::Spectrum solve_grid(const rovib::Basis& basis, lanczos::Settings settings, int threads,
                             const std::function<void(const lanczos::Progress&)>& progress) {
  const bool together = threads >= 2;
  parallel::ThreadTeam a1_team(together ? threads - threads / 2 : 1);
  parallel::ThreadTeam b2_team(together ? threads / 2 : 1);
  rovib::BlockHamiltonian a1(basis, rovib::Block::a1, a1_team);
  rovib::BlockHamiltonian b2(basis, rovib::Block::b2, b2_team);
  settings.blocks_together = together;
  settings.page_ahead = together;
  settings.teams = {&a1_team, &b2_team};
  return lanczos::solve_spectrum(a1, b2, settings, progress);
}

}  // namespace wexla::app3d
