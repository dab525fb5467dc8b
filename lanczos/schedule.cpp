#include "lanczos/schedule.h"

#include <algorithm>
#include <cmath>

namespace wexla::lanczos {
namespace {

std::size_t at(int i) { return static_cast<std::size_t>(i); }

}  // namespace

SlotPlan plan_slots(std::span<const Block> blocks, const Settings& settings) {
  SlotPlan plan;
  const int threads = std::max(settings.threads, 1);
  auto useful = [&](int b) {  // the largest team block b can use
    const double team = std::floor(blocks[at(b)].op->flops() / kFlopsPerThread);
    return static_cast<int>(std::clamp(team, 1.0, static_cast<double>(threads)));
  };
  for (std::size_t i = 0; i < blocks.size(); ++i)
    if (i == 0 || blocks[i].op->dim() > 0) plan.order.push_back(static_cast<int>(i));
  auto cost = [&](int b) { return blocks[at(b)].op->flops() * blocks[at(b)].op->dim(); };
  std::stable_sort(plan.order.begin() + 1, plan.order.end(), [&](int x, int y) { return cost(x) > cost(y); });
  const int slots = std::min(static_cast<int>(plan.order.size()), threads);
  // The most a slot can use: a team for its block and a checker (a slot runs
  // one block when there are threads to spare: slots < threads only when
  // every block has a slot of its own).
  std::vector<int> cap(at(slots)), share(at(slots), 1), weight(at(slots), 1);
  for (int s = 0; s < slots; ++s) cap[at(s)] = useful(plan.order[at(s)]) + 1;
  weight[0] = slots > 1 ? 2 : 1;
  // One thread each, the rest by weight (whole threads, the remainder to the
  // first slots), no slot beyond its cap: what a capped slot cannot use goes
  // to the others.
  int rest = threads - slots;
  std::vector<bool> open(at(slots));
  for (int s = 0; s < slots; ++s) open[at(s)] = share[at(s)] < cap[at(s)];
  while (rest > 0) {
    int total = 0;
    for (int s = 0; s < slots; ++s)
      if (open[at(s)]) total += weight[at(s)];
    if (total == 0) break;  // every slot at its cap: the rest would idle
    std::vector<int> give(at(slots), 0);
    int given = 0;
    for (int s = 0; s < slots; ++s) {
      if (!open[at(s)]) continue;
      give[at(s)] = rest * weight[at(s)] / total;
      given += give[at(s)];
    }
    for (int s = 0; s < slots && given < rest; ++s) {
      if (!open[at(s)]) continue;
      ++give[at(s)];
      ++given;
    }
    // A slot that would pass its cap is filled to it, and the round is
    // made again with what is left.
    bool filled = false;
    for (int s = 0; s < slots; ++s) {
      const int room = cap[at(s)] - share[at(s)];
      if (!open[at(s)] || give[at(s)] < room) continue;
      share[at(s)] = cap[at(s)];
      rest -= room;
      open[at(s)] = false;
      filled = true;
    }
    if (filled) continue;
    for (int s = 0; s < slots; ++s) share[at(s)] += give[at(s)];
    rest = 0;
  }
  for (int s = 0; s < slots; ++s) {
    const int sh = share[at(s)];
    const bool checker = sh >= 2;
    plan.teams.push_back(checker ? sh - 1 : sh);
    plan.checker.push_back(checker);
  }
  return plan;
}

void RunControl::fail(std::exception_ptr e) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (!first_) first_ = std::move(e);
  }
  stopped_.store(true, std::memory_order_relaxed);
}

std::exception_ptr RunControl::failure() {
  const std::lock_guard<std::mutex> lock(mutex_);
  return first_;
}

void LimitBoard::publish(double limit, bool final) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    limit_ = limit;
    final_ = final;
    provisional_ = true;
  }
  if (final) changed_.notify_all();
}

void LimitBoard::abort() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    aborted_ = true;
  }
  changed_.notify_all();
}

std::optional<std::pair<double, bool>> LimitBoard::peek() {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (aborted_) throw Cancelled{};
  if (!provisional_) return std::nullopt;
  return std::make_pair(limit_, final_);
}

double LimitBoard::wait_final() {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return final_ || aborted_; });
  if (!final_) throw Cancelled{};
  return limit_;
}

void SerialProgress::operator()(const Progress& p) {
  if (!progress_) return;
  const std::lock_guard<std::mutex> lock(mutex_);
  progress_(p);
}

}  // namespace wexla::lanczos
