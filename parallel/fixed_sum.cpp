#include "parallel/fixed_sum.h"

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

}  // namespace wexla::parallel
