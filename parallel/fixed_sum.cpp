#include "parallel/fixed_sum.h"

#include <algorithm>
#include <cassert>
#include <numeric>

namespace wexla::parallel {

double chunk_total(std::span<double> sums) {
  std::size_t m = sums.size();
  if (m == 0) return 0.0;
  while (m > 1) {
    const std::size_t half = m / 2;
    for (std::size_t j = 0; j < half; ++j) sums[j] = sums[2 * j] + sums[2 * j + 1];
    if (m % 2 != 0) sums[half] = sums[m - 1];
    m = half + m % 2;
  }
  return sums[0];
}

ChunkPieces::ChunkPieces(std::size_t n, std::span<const std::size_t> starts)
    : first_(starts.size()), end_(starts.size()) {
  assert(n >= 1 && starts.size() < 0x10000);
  std::vector<std::size_t> order(starts.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  // By start; of equal starts the lowest piece last, so that it takes their chunks.
  std::sort(order.begin(), order.end(),
            [&](std::size_t x, std::size_t y) { return starts[x] != starts[y] ? starts[x] < starts[y] : x > y; });
  // The chunks whose first element lies in [from, to): those from ceil(from / kSumChunk).
  auto first_at = [](std::size_t from) { return (from + kSumChunk - 1) / kSumChunk; };
  for (std::size_t r = 0; r < order.size(); ++r) {
    const std::size_t p = order[r];
    assert(starts[p] < n);
    first_[p] = r == 0 ? 0 : first_at(starts[p]);
    end_[p] = r + 1 < order.size() ? first_at(starts[order[r + 1]]) : chunk_count(n);
  }
}

}  // namespace wexla::parallel
