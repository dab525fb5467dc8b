/*
 * Bounds the norm by the largest possible row sum: one diagonal entry and two couplings, hence the
 * factor 2.
 */
#include "tridiagonal/lanczos_matrix.h"

#include <cmath>

namespace wexla {

double norm_bound(std::span<const double> alpha, std::span<const double> beta) {
  double amax = 0.0;
  double bmax = 0.0;
  for (const double a : alpha) amax = std::fmax(amax, std::fabs(a));
  for (const double b : beta) bmax = std::fmax(bmax, std::fabs(b));
  return amax + 2.0 * bmax;
}

}  // namespace wexla
