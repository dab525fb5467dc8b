#include "wexla-3d/memory_estimate.h"

#include <algorithm>

#include "common/option_reader.h"
#include "lanczos/solver.h"
#include "rovib/well.h"

namespace wexla::app3d {

MemoryEstimate run_memory_estimate(const Options& o) {
  const lanczos::Settings solver;
  const double steps = o.max_steps ? *o.max_steps : solver.max_steps;
  const double nr = o.basis.nr, nx = o.basis.nx;
  const double full = nr * nr * nx;
  const double dim[2] = {nx * nr * (nr + 1) / 2, nx * nr * (nr - 1) / 2};
  const rovib::LevelCount expected = rovib::expected_levels(o.limit_cm1);
  const double levels[2] = {std::clamp(expected.a1, 1.0, dim[0]), std::min(expected.b2, dim[1])};
  const double store = static_cast<double>(solver.store_mb) * 1048576.0 / sizeof(double);

  double kept = 0, level = 0, grid = 6 * full;
  for (int b = 0; b < 2; ++b) {
    kept += std::min(store, steps * dim[b]);
    level += (2 * levels[b] + 16) * dim[b] + levels[b] * steps;
    grid += 6 * dim[b] + 20 * steps;
  }
  constexpr double kProgramBytes = 64.0 * 1048576;
  MemoryEstimate m;
  m.kept_bytes = kept * sizeof(double);
  m.level_bytes = level * sizeof(double);
  m.grid_bytes = grid * sizeof(double) + kProgramBytes;
  return m;
}

double stack_bytes(int threads) { return threads * 8.0 * 1048576; }

void refuse_beyond(const MemoryEstimate& m, int threads, const std::optional<MemoryCeiling>& ceiling) {
  const double need = m.total() + stack_bytes(threads);
  if (!ceiling || need <= static_cast<double>(ceiling->bytes)) return;
  command_line_error("the run may need " + byte_text(need) + " (" + byte_text(m.kept_bytes) +
                     " of kept Lanczos vectors, " + byte_text(m.level_bytes) + " of level vectors, " +
                     byte_text(stack_bytes(threads)) + " of stacks for " + std::to_string(threads) +
                     (threads == 1 ? " thread" : " threads") + "), more than " + ceiling->what + ", " +
                     byte_text(static_cast<double>(ceiling->bytes)) +
                     ": lower --limit, --max-steps, --threads or the grid (--nr, --nx)");
}

}  // namespace wexla::app3d
