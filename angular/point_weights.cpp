/*
 * Evaluates the n basis functions at each point with sylm and stores the reciprocal of their
 * summed squares; squaring removes sylm's phase, so no sign handling is needed.
 */
#include "angular/point_weights.h"

#include <cassert>
#include <vector>

#include "angular/gsleg.h"
#include "angular/legendre.h"

namespace wexla {

void point_weights(int m, std::span<const double> x, std::span<double> w) {
  const int n = static_cast<int>(x.size());
  assert(m >= 0 && n >= 1 && m + n - 1 <= kLegm && w.size() == x.size());
  std::vector<double> p(static_cast<std::size_t>(n) + 1);
  for (int j = 0; j < n; ++j) {
    sylm(n, n - 1, m, x[j], p);
    double sum = 0.0;
    for (int a = 0; a < n; ++a) sum += p[a] * p[a];
    w[j] = 1.0 / sum;
  }
}

}  // namespace wexla
