/*
 * Produces radial grids as points, weights and a tightly packed kinetic matrix, either contracted
 * from a reference potential or as the plain sine grid.
 */
#include "rovib/radial_grid.h"

#include <memory>

#include "common/col_major.h"
#include "dvr/kinet.h"
#include "dvr/optimized_grid.h"
#include "dvr/podvr.h"

namespace wexla::rovib {

RadialGrid optimized_radial_grid(int n, double a, double b, int nopt, const std::function<double(double)>& reference,
                                 double mass) {
  // About 160 kB: on the heap, once per basis.
  const auto built = std::make_unique<OptimizedGrid>();
  RadialGrid grid;
  grid.weights.resize(nopt);
  build_optimized_grid(n, a, b, nopt, reference, *built, mass, nullptr, grid.weights);
  // The builder's matrix has a fixed column length, OptimizedGrid::n, so the leading nopt x nopt
  // corner has to be repacked. For nopt = 26, element (1, 2) moves from offset OptimizedGrid::n to
  // offset 26.
  const ColMajorView<const double> tdvr(std::span<const double>(built->tdvr), OptimizedGrid::n);
  grid.points.assign(built->xdvr.begin(), built->xdvr.begin() + nopt);
  grid.kinetic.resize(static_cast<std::size_t>(nopt) * nopt);
  const ColMajorView kinetic(std::span<double>(grid.kinetic), nopt);
  for (int j = 1; j <= nopt; ++j)
    for (int i = 1; i <= nopt; ++i) kinetic(i, j) = tdvr(i, j);
  return grid;
}

RadialGrid sine_radial_grid(int n, double a, double b, double mass) {
  RadialGrid grid;
  grid.points.resize(n);
  grid.kinetic.resize(static_cast<std::size_t>(n) * n);
  kinet(n, a, b, n, grid.kinetic, grid.points, mass);
  // Uniform spacing with both end points excluded: a = 1, b = 3.8 and n = 27 give 2.8 / 28 = 0.1.
  grid.weights.assign(n, (b - a) / (n + 1));
  return grid;
}

}  // namespace wexla::rovib
