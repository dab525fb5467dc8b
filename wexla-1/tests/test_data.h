#pragma once
// Synthetic operators and vectors for the tests of the Hamiltonian and the recursion.
#include <array>
#include <cmath>
#include <memory>
#include <random>

#include "wexla-1/compact_hamiltonian.h"
#include "wexla-1/work_area.h"

namespace wexla::testing {

using Matrix = std::array<double, kMatrixSize>;

// Entries in [-scale, scale]; symmetric on request (both triangles equal bits).
inline Matrix random_matrix(std::mt19937_64& rng, double scale, bool symmetric) {
  std::uniform_real_distribution<double> u(-scale, scale);
  Matrix a;
  for (int m = 0; m < kGridPoints; ++m) {
    for (int n = 0; n < kGridPoints; ++n) a[n + kGridPoints * m] = u(rng);
  }
  if (symmetric) {
    for (int m = 0; m < kGridPoints; ++m) {
      for (int n = 0; n < m; ++n) a[n + kGridPoints * m] = a[m + kGridPoints * n];
    }
  }
  return a;
}

inline void fill_random(GridVector& g, std::mt19937_64& rng, double lo, double hi) {
  std::uniform_real_distribution<double> u(lo, hi);
  for (double& x : g) x = u(rng);
}

// Slot 0 scaled to unit norm (sum of squares in the recursion's order), other slots zero.
inline void normalised_slot0(GridVector& g, std::mt19937_64& rng) {
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  g.fill(0.0);
  double ss = 0.0;
  for (int i = 1; i <= kGridPoints; ++i) {
    for (int j = 1; j <= kGridPoints; ++j) {
      const double x = u(rng);
      g[grid_index(0, i, j)] = x;
      ss += x * x;
    }
  }
  const double norm = std::sqrt(ss);
  for (int i = 1; i <= kGridPoints; ++i) {
    for (int j = 1; j <= kGridPoints; ++j) g[grid_index(0, i, j)] /= norm;
  }
}

}  // namespace wexla::testing
