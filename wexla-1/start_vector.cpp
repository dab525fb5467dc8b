/*
 * Fills slot 0 with draws mapped to (-1, 1) and scales them to unit length, in two passes because
 * the norm needs every draw.
 */
#include "wexla-1/start_vector.h"

#include <cmath>

#include "common/format.h"
#include "wexla-1/ran2.h"

namespace wexla {

StartVector start_vector(WorkArea& area, LineSink& log) {
  StartVector s;
  // Negative, so the first draw reseeds; later draws continue from the state left here.
  s.idum = kSeed;
  for (int i = 1; i <= kGridPoints; ++i) {
    for (int j = 1; j <= kGridPoints; ++j) {
      const double x = 2.0 * ran2(s.idum) - 1.0;
      area.phi0[grid_index(0, i, j)] = x;
      s.sum_of_squares += x * x;
    }
  }
  s.norm = std::sqrt(s.sum_of_squares);
  for (int i = 1; i <= kGridPoints; ++i) {
    for (int j = 1; j <= kGridPoints; ++j) area.phi0[grid_index(0, i, j)] /= s.norm;
  }
  log.line(FreeLine().text(" propagation begin").str());
  return s;
}

}  // namespace wexla
