#include "lanczos/solver.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include "lanczos/block_solver.h"
#include "lanczos/kept_store.h"
#include "lanczos/schedule.h"
#include "lanczos/storage.h"
#include "parallel/thread_team.h"

namespace wexla::lanczos {
namespace {

// Kept vectors whose pages the helper brings in ahead of the recursion.
constexpr std::size_t kVectorsAhead = 32;

using OnProgress = std::function<void(const Progress&)>;

std::size_t at(int i) { return static_cast<std::size_t>(i); }

// Returns the kept-vector store to the system on a thread of its own:
// unmapping a GB of touched pages takes some tens of milliseconds, which the
// run need not wait for. Where no thread can be started it is returned here.
void release_aside(std::unique_ptr<KeptStore> storage) {
  if (!storage) return;
  try {
    std::thread([held = std::move(storage)]() mutable { held.reset(); }).detach();
  } catch (const std::system_error&) {
    // The thread's callable, and the storage with it, is destroyed here.
  }
}

}  // namespace

Spectrum solve_spectrum(std::span<const Block> blocks, const Settings& settings, const OnProgress& progress) {
  auto store = std::make_unique<KeptStore>();
  Spectrum sp = solve_spectrum(blocks, settings, *store, progress);
  release_aside(std::move(store));
  return sp;
}

Spectrum solve_spectrum(std::span<const Block> blocks, const Settings& settings, KeptStore& store,
                        const OnProgress& progress) {
  assert(!blocks.empty() && blocks[0].op->dim() >= 1 && settings.max_steps >= 1 && settings.check_every >= 1 &&
         settings.limit >= 0.0 && settings.bound_max > 0.0 && settings.merge_tol >= 0.0 && settings.margin >= 0.0 &&
         settings.rule_scale > 0.0 && settings.threads >= 1);
  SerialProgress serial_progress(progress);
  RunControl control;
  LimitBoard board;
  // The kept vectors of every block in one store (kept_store.h): a block
  // takes its chunks as its steps reach them and gives them back when it
  // ends, for the blocks that follow, whichever slot runs them.
  RunContext context{settings,
                     {settings.bound_max, settings.merge_tol, settings.rule_scale},
                     serial_progress,
                     control,
                     board,
                     std::chrono::steady_clock::now(),
                     store};
  const SlotPlan plan = plan_slots(blocks, settings);
  std::vector<BlockShape> shapes;
  for (const Block& b : blocks) shapes.push_back({b.op->dim(), 0, 0, b.limit_only});
  const std::vector<int> kept = kept_vectors(shapes, settings);

  Spectrum sp;
  sp.runs.resize(blocks.size());
  for (std::size_t b = 0; b < blocks.size(); ++b) {
    sp.runs[b].block = static_cast<int>(b);
    sp.runs[b].converged = true;  // an empty block
  }
  std::vector<std::vector<Level>> levels(blocks.size());
  // Slot s runs block order[s] first (its share was planned for it), then
  // the next not yet taken.
  std::atomic<int> next{static_cast<int>(plan.teams.size())};
  struct Slot {
    std::unique_ptr<parallel::ThreadTeam> team;
    bool checker = false;
  };
  std::vector<Slot> slots(plan.teams.size());
  auto run_block = [&](int b, Slot& slot) {
    const Block& block = blocks[at(b)];
    const std::size_t n = at(block.op->dim());
    std::optional<KeptVectors> kept_vectors;
    if (kept[at(b)] > 0) kept_vectors.emplace(store, n, kept[at(b)], kVectorsAhead, settings.page_ahead);
    BlockSolver solver(block, b, kept[at(b)], kept_vectors ? &*kept_vectors : nullptr, *slot.team, slot.checker,
                       context);
    if (b == 0) {
      solver.first_pass_following();
      sp.lowest = solver.lowest();
      sp.limit = solver.limit();
    } else {
      solver.first_pass_deferred();
    }
    const bool reported = !block.limit_only;
    std::vector<Level> found = solver.levels(reported && settings.vectors);
    sp.runs[at(b)] = solver.run();
    if (b == 0 && !found.empty()) sp.lowest = found.front().energy;
    if (reported) {
      levels[at(b)] = std::move(found);
    } else {
      sp.runs[at(b)].levels = 0;
    }
  };
  for (std::size_t s = 0; s < slots.size(); ++s) {
    slots[s].team = std::make_unique<parallel::ThreadTeam>(plan.teams[s]);
    slots[s].checker = plan.checker[s];
  }
  auto slot = [&](std::size_t s) {
    try {
      for (int i = static_cast<int>(s); i < static_cast<int>(plan.order.size()); i = next.fetch_add(1))
        run_block(plan.order[at(i)], slots[s]);
    } catch (const Cancelled&) {
      // Ended by the failure of another block, which is rethrown.
    } catch (...) {
      control.fail(std::current_exception());
      board.abort();
    }
  };
  std::vector<std::thread> threads;
  try {
    for (std::size_t s = 1; s < slots.size(); ++s) threads.push_back(parallel::start_thread([&slot, s] { slot(s); }));
  } catch (...) {
    control.fail(std::current_exception());
    board.abort();
  }
  if (!control.failure()) slot(0);
  for (std::thread& t : threads) t.join();
  sp.kept = store.use();
  if (const std::exception_ptr failure = control.failure()) std::rethrow_exception(failure);

  for (std::vector<Level>& block_levels : levels)
    for (Level& l : block_levels) sp.levels.push_back(std::move(l));
  std::stable_sort(sp.levels.begin(), sp.levels.end(),
                   [](const Level& x, const Level& y) { return x.energy < y.energy; });
  return sp;
}

Spectrum solve_spectrum(BlockOperator& block0, BlockOperator& block1, const Settings& settings,
                        const OnProgress& progress) {
  const Block blocks[] = {{&block0, 1, false}, {&block1, 2, false}};
  return solve_spectrum(blocks, settings, progress);
}

}  // namespace wexla::lanczos
