/*
 * Reduces a level's values on the product grid to what a plot needs: a density summed over the
 * distances or over the angle, a slice at one angle, or a cut along a diagonal. Each function
 * stands alone, reads psi through its view and returns newly allocated results.
 */
#include "assignment/densities.h"

#include <cassert>
#include <cstddef>

namespace wexla::assignment {

AngularMarginal angular_marginal(ProductGridView<const double> psi) {
  const ProductGridShape& s = psi.shape();
  AngularMarginal m;
  m.density.assign(static_cast<std::size_t>(s.nx), 0.0);
  for (int i = 0; i < s.n1; ++i)
    for (int j = 0; j < s.n2; ++j)
      for (int a = 0; a < s.nx; ++a) m.density[a] += psi(i, j, a) * psi(i, j, a);
  for (int a = 0; a < s.nx; ++a) {
    m.total += m.density[a];
    // The densities are final by now, so total and peak come from one pass; the strict comparison
    // leaves peak alone on a tie.
    if (m.density[a] > m.density[m.peak]) m.peak = a;
  }
  return m;
}

std::vector<double> radial_marginal(ProductGridView<const double> psi) {
  const ProductGridShape& s = psi.shape();
  std::vector<double> density(static_cast<std::size_t>(s.n1) * s.n2, 0.0);
  for (int i = 0; i < s.n1; ++i) {
    for (int j = 0; j < s.n2; ++j) {
      double sum = 0;
      for (int a = 0; a < s.nx; ++a) sum += psi(i, j, a) * psi(i, j, a);
      density[static_cast<std::size_t>(i) * s.n2 + j] = sum;
    }
  }
  return density;
}

std::vector<double> angular_slice(ProductGridView<const double> psi, int a) {
  const ProductGridShape& s = psi.shape();
  std::vector<double> values(static_cast<std::size_t>(s.n1) * s.n2);
  for (int i = 0; i < s.n1; ++i)
    for (int j = 0; j < s.n2; ++j) values[static_cast<std::size_t>(i) * s.n2 + j] = psi(i, j, a);
  return values;
}

Cut diagonal_cut(ProductGridView<const double> psi, int offset) {
  const ProductGridShape& s = psi.shape();
  // The last row has i = n1 - 1 and j = n1 - 1 - offset, which the last condition keeps below n2.
  assert(offset >= 0 && offset < s.n1 && s.n1 <= s.n2 + offset);
  const std::size_t rows = static_cast<std::size_t>(s.n1 - offset), nx = static_cast<std::size_t>(s.nx);
  Cut cut;
  cut.values.assign(rows * nx, 0.0);
  cut.density.assign(rows * nx, 0.0);
  for (std::size_t r = 0; r < rows; ++r) {
    const int i = static_cast<int>(r) + offset, j = i - offset;
    for (std::size_t b = 0; b < nx; ++b) {
      // For offset = 1 and nx = 3, r = 0 and b = 0 read psi(1, 0, 2).
      const double v = psi(i, j, s.nx - 1 - static_cast<int>(b));
      cut.values[r * nx + b] = v;
      cut.density[r * nx + b] = v * v;
      cut.total += v * v;
    }
  }
  return cut;
}

}  // namespace wexla::assignment
