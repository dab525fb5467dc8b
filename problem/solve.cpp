#include "problem/solve.h"

#include <string>
#include <vector>

#include "common/fatal.h"
#include "parallel/thread_team.h"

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

lanczos::Spectrum solve(Problem& problem, lanczos::Settings settings, int threads,
                        const std::function<void(const lanczos::Progress&)>& progress) {
  const std::vector<lanczos::Block> blocks = problem.solver_blocks();
  settings.threads = threads;
  settings.page_ahead = threads >= 2;
  lanczos::Spectrum spectrum;
  on_threads(threads, [&] { spectrum = lanczos::solve_spectrum(blocks, settings, progress); });
  return spectrum;
}

}  // namespace wexla::problem
