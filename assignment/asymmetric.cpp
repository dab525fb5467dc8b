/*
 * Labels the J = 0 levels of a full R1 x R2 x x grid by their stretch and bend quanta. Control
 * runs from assign_asymmetric_labels, which finds the lowest level, through local_stretch_states,
 * which diagonalises the two-distance stretch problem at the equilibrium angle and gives its
 * states local quanta, to label_full_grid, which adds the bend states and hands both to
 * label_levels. Flat arrays over the stretch points count i and j from zero, while the
 * ColMajorView accesses count from one.
 */
#include "assignment/asymmetric.h"

#include <algorithm>
#include <cassert>
#include <cstddef>

#include "assignment/hungarian.h"
#include "common/col_major.h"
#include "dvr/tql.h"
#include "potential/constants.h"

namespace wexla::assignment {
namespace {

// The eigenvectors of T + diag(v) on one distance's grid, column-major.
std::vector<double> local_states(const RadialAxis& axis, std::span<const double> v) {
  const int n = axis.size();
  const ColMajorView t(axis.kinetic, n);
  std::vector<double> h(static_cast<std::size_t>(n) * n), e(n), work(n);
  const ColMajorView hv(std::span<double>(h), n);
  for (int k = 1; k <= n; ++k) {
    for (int i = k; i <= n; ++i) hv(i, k) = t(i, k);
    hv(k, k) = hv(k, k) + v[k - 1];
  }
  tql(n, n, h, e, work);
  return h;
}

}  // namespace

StretchSet local_stretch_states(const FullGrid& grid, const Surface& surface, double above) {
  const int n1 = grid.r1.size(), n2 = grid.r2.size(), n = n1 * n2;
  const auto capped = [&grid](double v) { return v > grid.ceiling ? grid.ceiling : v; };
  const double x_e = surface.equilibrium.cR;
  const ColMajorView t1(grid.r1.kinetic, n1), t2(grid.r2.kinetic, n2);

  // V(R1, R2, x_e) at p = i n2 + j.
  std::vector<double> vs(n);
  for (int i = 0; i < n1; ++i)
    for (int j = 0; j < n2; ++j) vs[i * n2 + j] = capped(surface.potential(grid.r1.points[i], grid.r2.points[j], x_e));
  // H_s, lower triangle: T1(i, k) where j == l, T2(j, l) where i == k.
  std::vector<double> h(static_cast<std::size_t>(n) * n, 0.0), e(n), work(n);
  const ColMajorView hv(std::span<double>(h), n);
  for (int q = 0; q < n; ++q) {
    // Splits a flat index back into a one-based pair for the views: with n2 = 3, q = 5 gives k =
    // 2, l = 3. Starting p at q keeps the filling to the lower triangle.
    const int k = q / n2 + 1, l = q % n2 + 1;
    for (int p = q; p < n; ++p) {
      const int i = p / n2 + 1, j = p % n2 + 1;
      const double a = j == l ? t1(i, k) : 0.0;
      const double b = i == k ? t2(j, l) : 0.0;
      hv(p + 1, q + 1) = p == q ? (a + b) + vs[p] : a + b;
    }
  }
  tql(n, n, h, e, work);
  // The cut is relative to the lowest eigenvalue and relies on e ascending, so that the kept
  // states are a prefix of both e and the columns of h. With above >= 0 at least the lowest state
  // is kept.
  const double top = e[0] + above;
  int count = 0;
  while (count < n && e[count] <= top) ++count;

  StretchSet set;
  set.points = n;
  set.count = count;
  set.vectors.assign(h.begin(), h.begin() + static_cast<std::ptrdiff_t>(n) * count);
  set.energy.assign(e.begin(), e.begin() + count);
  set.kinetic.resize(count);
  for (int s = 0; s < count; ++s) {
    const double* vec = set.vectors.data() + static_cast<std::size_t>(n) * s;
    double potential = 0.0;
    for (int p = 0; p < n; ++p) potential = potential + vec[p] * vec[p] * vs[p];
    // With vec normalised, <T> = e_s - <V>, so no product with the kinetic matrices is needed.
    set.kinetic[s] = set.energy[s] - potential;
  }

  // Local states of each bond, the other at equilibrium.
  std::vector<double> cut1(n1), cut2(n2);
  // The equilibrium distance need not be a grid point, so the potential is evaluated anew rather
  // than picked out of vs.
  for (int i = 0; i < n1; ++i) cut1[i] = capped(surface.potential(grid.r1.points[i], surface.equilibrium.R2, x_e));
  for (int j = 0; j < n2; ++j) cut2[j] = capped(surface.potential(surface.equilibrium.R1, grid.r2.points[j], x_e));
  const std::vector<double> u_store = local_states(grid.r1, cut1), w_store = local_states(grid.r2, cut2);
  const ColMajorView u(std::span<const double>(u_store), n1), w(std::span<const double>(w_store), n2);

  // The local products (m, n), m + n < min(n1, n2), ascending m + n then m.
  const int quanta_top = std::min(n1, n2) - 1;
  std::vector<int> prod_m, prod_n;
  // The bound keeps m + 1 <= n1 and n + 1 <= n2, so each product has its element in c. For n1 = 3
  // and n2 = 4 it is 2, which gives 1 + 2 + 3 = 6 products.
  for (int quanta = 0; quanta <= quanta_top; ++quanta)
    for (int m = 0; m <= quanta; ++m) {
      prod_m.push_back(m);
      prod_n.push_back(quanta - m);
    }
  const int np = static_cast<int>(prod_m.size());
  // Populations c(m, n)^2, c = U^T Phi W.
  std::vector<double> population(static_cast<std::size_t>(count) * np);
  std::vector<double> phi_store(static_cast<std::size_t>(n1) * n2), a_store(phi_store.size()),
      c_store(phi_store.size());
  const ColMajorView phi(std::span<double>(phi_store), n1), av(std::span<double>(a_store), n1),
      cv(std::span<double>(c_store), n1);
  for (int s = 0; s < count; ++s) {
    // The state's points i n2 + j as the matrix Phi(i, j).
    const double* vec = set.vectors.data() + static_cast<std::size_t>(n) * s;
    for (int i = 1; i <= n1; ++i)
      for (int j = 1; j <= n2; ++j) phi(i, j) = vec[(i - 1) * n2 + (j - 1)];
    local_product_coefficients(ColMajorView(std::span<const double>(phi_store), n1), u, w, av, cv);
    for (int p = 0; p < np; ++p) {
      const double c = cv(prod_m[p] + 1, prod_n[p] + 1);
      // Squaring removes the arbitrary signs of the eigenvectors; states are the rows and products
      // the columns, as the assignment below is told.
      population[static_cast<std::size_t>(p) * count + s] = c * c;
    }
  }
  const std::vector<int> product = max_weight_assignment(population, count, np);

  std::vector<char> taken(np, 0);
  for (int s = 0; s < count; ++s)
    if (product[s] >= 0) taken[product[s]] = 1;
  set.complete_to = -1;
  for (int quanta = 0, p = 0; quanta <= quanta_top; ++quanta) {
    bool full = true;
    // p advances with m even after a gap is found, following the order in which prod_m was filled.
    // With (0, 0), (0, 1), (1, 0) and (0, 2) taken but (1, 1) free, complete_to ends at 1.
    for (int m = 0; m <= quanta; ++m, ++p) full = full && taken[p];
    if (!full) break;
    set.complete_to = quanta;
  }
  set.v1.assign(count, -1);
  set.v3.assign(count, -1);
  set.population.assign(count, 0.0);
  for (int s = 0; s < count; ++s) {
    const int p = product[s];
    if (p < 0) continue;
    // Stored before the test on complete_to, so a state beyond the complete shells keeps its
    // population while v1 and v3 stay -1.
    set.population[s] = population[static_cast<std::size_t>(p) * count + s];
    if (prod_m[p] + prod_n[p] > set.complete_to) continue;
    set.v1[s] = prod_m[p];
    set.v3[s] = prod_n[p];
  }
  return set;
}

std::vector<Label> assign_asymmetric_labels(const FullGrid& grid, std::span<const FullGridLevel> levels, double limit,
                                            const Surface& surface) {
  // The empty case has to leave first, since the minimum below is dereferenced; the levels
  // themselves may come in any order.
  if (levels.empty()) return {};
  const double lowest =
      std::min_element(levels.begin(), levels.end(), [](const FullGridLevel& a, const FullGridLevel& b) {
        return a.energy < b.energy;
      })->energy;
  const StretchSet set = local_stretch_states(grid, surface, limit + kStretchAboveCm1 / kAutocm);
  std::vector<std::span<const double>> vectors(levels.size());
  for (std::size_t l = 0; l < levels.size(); ++l) vectors[l] = levels[l].vector;
  return label_full_grid(grid, set, vectors, lowest, limit);
}

std::vector<Label> label_full_grid(const FullGrid& grid, const StretchSet& stretch,
                                   std::span<const std::span<const double>> vectors, double reference, double limit) {
  const int n1 = grid.r1.size(), n2 = grid.r2.size();
  std::vector<double> gsum(static_cast<std::size_t>(n1) * n2);
  for (int i = 0; i < n1; ++i)
    for (int j = 0; j < n2; ++j) gsum[i * n2 + j] = grid.r1.g[i] + grid.r2.g[j];
  for ([[maybe_unused]] const std::span<const double> v : vectors) assert(v.size() == gsum.size() * grid.nx);
  const BendSet bend = bend_states(stretch, {grid.nx, grid.t_x, grid.v, gsum});
  // The last argument is an absolute energy, hence the added reference. The block holds the
  // address of bend, which has to live through the call.
  return label_levels(stretch, std::vector<BendBlock>{{&bend, {}}}, vectors,
                      reference + limit + kWindowAboveCm1 / kAutocm);
}

}  // namespace wexla::assignment
