/*
 * Turns the options into a byte count before any grid is built. Each path lists the shapes of its
 * Lanczos blocks, has lanczos::solver_storage size them together, and sums the result into kept,
 * level and grid bytes. A run with a rotation list takes rotational_estimate, the others are sized
 * in run_memory_estimate itself. refuse_beyond then adds the thread stacks and ends the run if the
 * total exceeds the ceiling.
 */
#include "wexla-3d/memory_estimate.h"

#include <algorithm>
#include <vector>

#include "common/option_reader.h"
#include "lanczos/solver.h"
#include "lanczos/storage.h"
#include "rovib/rotational_hamiltonian.h"
#include "rovib/well.h"
#include "wexla-3d/rotation_run.h"

namespace wexla::app3d {

namespace {

constexpr double kProgramBytes = 64.0 * 1048576;

MemoryEstimate rotational_estimate(const Options& o) {
  lanczos::Settings solver;
  if (o.max_steps) solver.max_steps = *o.max_steps;
  const int nr = o.basis.nr, nx = o.basis.nx;
  const int nr2 = o.nr2 > 0 ? o.nr2 : nr;  // R2's points: its own with unequal end masses
  const rovib::LevelCount expected = rovib::expected_levels(
      o.limit_cm1, rovib::frequency_scale_of(o.molecule.zero_point_cm1, o.molecule.m1, o.molecule.m3));
  // The floor of one keeps at least one level per projection in each listed block of nonzero size,
  // however low the limit.
  const double vibrational = std::max(1.0, expected.a1 + expected.b2);
  std::vector<lanczos::BlockShape> shapes;
  MemoryEstimate m;
  m.grid_bytes = kProgramBytes;
  for (const RotationalBlockKey& key : rotational_blocks(o.rotation_j)) {
    const int p = key.parity > 0 ? 0 : 1;
    // The parity of J + p decides whether projection 0 belongs to the block. For J = 2, p = 0
    // gives kmin 0 and 3 projections, p = 1 gives kmin 1 and 2, together the 2J + 1 = 5.
    const int kmin = (key.j + p) % 2 == 0 ? 0 : 1;
    const int blocks = key.j - kmin + 1;
    const int dim = blocks * nr * nr2 * nx;
    // The minimum is taken in double, before the cast, so the count cannot exceed the block's
    // size. A block that is not listed is sized without levels.
    const int levels = key.listed ? static_cast<int>(std::min(vibrational * blocks, static_cast<double>(dim))) : 0;
    shapes.push_back({dim, levels, solver.max_steps, !key.listed});
    // The operator pads the angular index to whole vectors of the build's
    // width; counted here at a multiple of 8 (the widest), so that the
    // estimate, and the JSON that carries it, is the same for every build.
    m.grid_bytes += static_cast<double>(rovib::rotational_storage_bytes(nr, nr2, (nx + 7) / 8 * 8, key.j, p));
  }
  // All shapes go in one call because the blocks share one budget for kept vectors, divided by
  // their sizes.
  const lanczos::SolveStorage storage = lanczos::solver_storage(shapes, solver, static_cast<int>(shapes.size()));
  for (const lanczos::BlockStorage& b : storage.blocks) {
    m.kept_bytes += static_cast<double>(b.kept);
    m.level_bytes += static_cast<double>(b.ritz + b.vectors);
    m.grid_bytes += static_cast<double>(b.recursion + b.checks);
  }
  return m;
}

}  // namespace

MemoryEstimate run_memory_estimate(const Options& o) {
  if (!o.rotation_j.empty()) return rotational_estimate(o);
  lanczos::Settings solver;
  if (o.max_steps) solver.max_steps = *o.max_steps;
  const int nr = o.basis.nr, nx = o.basis.nx;
  const rovib::LevelCount expected = rovib::expected_levels(
      o.limit_cm1, rovib::frequency_scale_of(o.molecule.zero_point_cm1, o.molecule.m1, o.molecule.m3));
  double full = 0;
  std::vector<lanczos::BlockShape> shapes;
  if (o.molecule.symmetric()) {
    // The A1 and B2 half grids; every step the cap allows, as when the blocks
    // run at the same time.
    full = static_cast<double>(nr) * nr * nx;
    // The halves add up to the full grid: with nr 26 and nx 30 they hold 10530 and 9750 points,
    // together 20280 = 26 * 26 * 30.
    const int dim[2] = {nx * nr * (nr + 1) / 2, nx * nr * (nr - 1) / 2};
    shapes.push_back(
        {dim[0], static_cast<int>(std::clamp(expected.a1, 1.0, static_cast<double>(dim[0]))), solver.max_steps});
    // No floor of one here, unlike A1: at a low limit this block may hold no level, and the cast
    // drops a fraction.
    shapes.push_back({dim[1], static_cast<int>(std::min(expected.b2, static_cast<double>(dim[1]))), solver.max_steps});
  } else {
    // One block on the full R1 x R2 grid holding every level.
    const int nr2 = o.nr2 > 0 ? o.nr2 : nr;
    full = static_cast<double>(nr) * nr2 * nx;
    const int dim = nr * nr2 * nx;
    shapes.push_back({dim, static_cast<int>(std::clamp(expected.a1 + expected.b2, 1.0, static_cast<double>(dim))),
                      solver.max_steps});
  }
  const lanczos::SolveStorage storage = lanczos::solver_storage(shapes, solver, static_cast<int>(shapes.size()));
  MemoryEstimate m;
  // For 20280 points the six grids take 973440 bytes, little beside the fixed program share.
  m.grid_bytes = 6 * full * sizeof(double) + kProgramBytes;
  for (const lanczos::BlockStorage& b : storage.blocks) {
    m.kept_bytes += static_cast<double>(b.kept);
    m.level_bytes += static_cast<double>(b.ritz + b.vectors);
    m.grid_bytes += static_cast<double>(b.recursion + b.checks);
  }
  return m;
}

// The 8.0 makes the product a double, so it does not overflow an int; 2 threads give 16777216
// bytes.
double stack_bytes(int threads) { return threads * 8.0 * 1048576; }

// A need equal to the ceiling still passes. The total includes grid_bytes, which the message does
// not itemise, so the parts it names add up to less than the figure it opens with.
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
