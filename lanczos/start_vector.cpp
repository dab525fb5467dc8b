/*
 * Draws the entries and then normalises them in place; the only state is a local counter, so
 * results depend on seed and length alone.
 */
#include "lanczos/start_vector.h"

#include <cassert>
#include <cmath>

namespace wexla::lanczos {

void start_vector(std::uint64_t seed, std::span<double> q) {
  assert(!q.empty());
  std::uint64_t state = seed;
  for (double& v : q) {
    // Unsigned addition wraps modulo 2^64, so a seed of 0 works too.
    state += 0x9E3779B97F4A7C15ULL;
    std::uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    z ^= z >> 31;
    const double u = static_cast<double>(z >> 11) * 0x1.0p-53;  // exact: 53 bits
    v = 2.0 * u - 1.0;
  }
  double ss = 0.0;
  for (const double v : q) ss += v * v;
  const double norm = std::sqrt(ss);
  for (double& v : q) v /= norm;
}

}  // namespace wexla::lanczos
