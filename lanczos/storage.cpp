/*
 * Splits the budget of kept vectors among the blocks, sizes each block's storage from its share,
 * and folds the sizes into one peak. kept_budget runs the same estimate backwards: it prices a
 * solve that keeps nothing and hands out what remains of the memory.
 */
#include "lanczos/storage.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "lanczos/ritz.h"

namespace wexla::lanczos {
namespace {

constexpr std::size_t kDouble = sizeof(double);

// A negative count becomes 0 here; converted directly it would wrap to a huge size.
std::size_t at(int i) { return static_cast<std::size_t>(std::max(i, 0)); }

}  // namespace

std::vector<int> kept_vectors(std::span<const BlockShape> blocks, const Settings& settings) {
  std::vector<int> kept(blocks.size(), 0);
  if (!settings.vectors) return kept;
  double dims = 0.0;
  for (const BlockShape& b : blocks)
    if (!b.limit_only) dims += b.dim;
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    const int n = blocks[i].dim;
    if (blocks[i].limit_only || n == 0) continue;
    // dims includes this block's n, so it is not zero here. The n cancels in the next line: with
    // 8000 bytes and blocks of 25 and 75, each gets 10 vectors.
    const double share = static_cast<double>(settings.kept_bytes) * (n / dims);
    const double vectors = std::floor(share / (static_cast<double>(kDouble) * n));
    // The cap is applied in double, before the cast, so a huge budget cannot overflow int.
    kept[i] = static_cast<int>(std::min(vectors, static_cast<double>(settings.max_steps)));
  }
  return kept;
}

SolveStorage solver_storage(std::span<const BlockShape> blocks, const Settings& settings, int at_once) {
  SolveStorage out;
  const std::vector<int> kept = kept_vectors(blocks, settings);
  const std::size_t m_steps = at(settings.max_steps);
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    const BlockShape& b = blocks[i];
    const std::size_t n = at(b.dim), k = at(b.steps), l = at(b.levels);
    BlockStorage s;
    if (n > 0) {
      // The work sized by max_steps is touched up to the steps taken, but
      // for the start vector of inverse iteration (max_steps values each).
      const std::size_t c = at(b.check_threads);
      s.recursion = (4 * n + 2 * k) * kDouble;
      s.checks = ((1 + c) * m_steps + (37 + 17 * c) * k) * kDouble;
    }
    if (settings.vectors && !b.limit_only && n > 0) {
      const std::size_t m = at(kept[i]);
      s.kept = std::min(k, m) * n * kDouble;
      s.ritz = k * l * kDouble;
      if (l > 0 && k > m) s.ritz += static_cast<std::size_t>(kRitzPanel) * (n + l) * kDouble;
      s.vectors = l * n * kDouble;
    }
    out.blocks.push_back(s);
  }
  std::size_t vectors = 0;
  std::vector<std::size_t> working;
  for (const BlockStorage& s : out.blocks) {
    vectors += s.vectors;
    working.push_back(s.working());
  }
  // The two maxima may come from different blocks: kept 10 and rest 2 beside kept 3 and rest 6 add
  // 16, not 12.
  if (at_once <= 1) {
    std::size_t kept_most = 0, rest_most = 0;
    for (const BlockStorage& s : out.blocks) {
      kept_most = std::max(kept_most, s.kept);
      rest_most = std::max(rest_most, s.working() - s.kept);
    }
    out.peak = vectors + kept_most + rest_most;
  } else {
    std::sort(working.begin(), working.end(), std::greater<>());
    std::size_t most = 0;
    for (std::size_t i = 0; i < working.size() && i < at(at_once); ++i) most += working[i];
    out.peak = vectors + most;
  }
  return out;
}

std::size_t kept_budget(std::span<const BlockShape> blocks, const Settings& settings, int at_once,
                        std::uint64_t can_give, std::uint64_t others) {
  // With no budget every m is 0, so each block that forms vectors is charged its panel.
  Settings none = settings;
  none.kept_bytes = 0;
  const std::uint64_t rest = solver_storage(blocks, none, at_once).peak + others;
  // Tested before the unsigned subtraction, which would otherwise wrap.
  if (rest >= can_give) return 0;
  return static_cast<std::size_t>(std::min<std::uint64_t>(can_give - rest, SIZE_MAX));
}

}  // namespace wexla::lanczos
