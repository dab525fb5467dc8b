#pragma once
// The normalised random start vector of the Lanczos recursion.
#include <cstdint>

#include "common/line_sink.h"
#include "wexla-1/work_area.h"

namespace wexla {

inline constexpr std::int32_t kSeed = -156356;

struct StartVector {
  double sum_of_squares = 0.0;  // of the 4900 raw components
  double norm = 0.0;            // its square root, the divisor
  std::int32_t idum = 0;        // generator state after the 4900 draws
};

// Draws u = ran2(idum) from the seed kSeed (which reinitialises the generator)
// for i = 1..70 (outer) and j = 1..70 (inner), stores x = 2u - 1 in phi0(0, i, j)
// and sums x * x in that order; then divides every stored value by the square
// root of the sum, in the same order, and writes the free-format line
// " propagation begin" to `log`. Overwrites slot 0 of area.phi0 and the state of
// ran2; slots 1..7, phi1 and vpot are left as they are. Cost: 4900 draws.
StartVector start_vector(WorkArea& area, LineSink& log);

}  // namespace wexla
