/*
 * Estimates a run's memory from block sizes alone and stops a run that would not fit.
 * memory_estimate describes each block to the solver's own storage planner and sorts the answer
 * into kept vectors, level vectors and grids; refuse_beyond adds the thread stacks and compares
 * the sum with the ceiling.
 */
#include "problem/memory.h"

#include <algorithm>
#include <vector>

#include "common/option_reader.h"
#include "lanczos/solver.h"
#include "lanczos/storage.h"

namespace wexla::problem {

namespace {

constexpr double kProgramBytes = 64.0 * 1048576;

}  // namespace

MemoryEstimate memory_estimate(const Problem& problem, double limit_cm1, std::optional<int> max_steps) {
  lanczos::Settings solver;
  if (max_steps) solver.max_steps = *max_steps;
  std::vector<lanczos::BlockShape> shapes;
  const std::span<const Block> blocks = problem.blocks();
  for (std::size_t b = 0; b < blocks.size(); ++b) {
    const Block& block = blocks[b];
    // However low the limit, a listed block 0 still holds the lowest level itself.
    const double at_least = b == 0 && block.listed ? 1.0 : 0.0;
    const double expected = std::max(expected_levels(problem.molecule(), block, limit_cm1), at_least);
    // Capping at the dimension while still in double keeps a huge estimate from overflowing the
    // int. The fraction is dropped: 12.7 expected levels count as 12.
    const int levels = static_cast<int>(std::min(expected, static_cast<double>(block.dim)));
    shapes.push_back({block.dim, levels, solver.max_steps, !block.listed});
  }
  const lanczos::SolveStorage storage = lanczos::solver_storage(shapes, solver, static_cast<int>(shapes.size()));
  MemoryEstimate m;
  m.grid_bytes = problem.storage_bytes() + kProgramBytes;
  for (const lanczos::BlockStorage& b : storage.blocks) {
    m.kept_bytes += static_cast<double>(b.kept);
    m.level_bytes += static_cast<double>(b.ritz + b.vectors);
    m.grid_bytes += static_cast<double>(b.recursion + b.checks);
  }
  return m;
}

// Four threads give 4 * 8 * 1048576 = 33554432 bytes.
double stack_bytes(int threads) { return threads * 8.0 * 1048576; }

void refuse_beyond(const MemoryEstimate& m, int threads, const std::optional<MemoryCeiling>& ceiling) {
  const double need = m.total() + stack_bytes(threads);
  // A need exactly equal to the ceiling is accepted.
  if (!ceiling || need <= static_cast<double>(ceiling->bytes)) return;
  command_line_error("the run may need " + byte_text(need) + " (" + byte_text(m.kept_bytes) +
                     " of kept Lanczos vectors, " + byte_text(m.level_bytes) + " of level vectors, " +
                     byte_text(stack_bytes(threads)) + " of stacks for " + std::to_string(threads) +
                     (threads == 1 ? " thread" : " threads") + "), more than " + ceiling->what + ", " +
                     byte_text(static_cast<double>(ceiling->bytes)) +
                     ": lower --limit, --max-steps, --threads or the grid (--nr, --nx)");
}

}  // namespace wexla::problem
