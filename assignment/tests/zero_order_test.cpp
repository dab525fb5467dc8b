// The zero-order products: the stretch Hamiltonian in the pair bases against
// the full radial grid, the zero-order energies against the grid Hamiltonian,
// the orthonormality the weights rely on, and the polyads of water's stretch
// states on the default grid.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "assignment/tests/label_checks.h"
#include "assignment/zero_order.h"
#include "common/col_major.h"
#include "dvr/tql.h"
#include "potential/bdata.h"
#include "rovib/basis.h"
#include "rovib/block_hamiltonian.h"

namespace wexla::assignment {
namespace {

rovib::BasisParameters complete(rovib::BasisParameters p) {
  complete_bdata();
  return p;
}

const rovib::Basis& small_basis() {
  static const rovib::Basis basis = [] {
    rovib::BasisParameters p;
    p.nr_primitive = 40;
    p.nr = 8;
    p.nx = 9;
    return rovib::Basis(complete(p), rovib::Masses::water());
  }();
  return basis;
}

constexpr double kEverything = 1e9;  // hartree: keep every stretch state

// Both blocks' stretch energies are the spectrum of T(R1) + T(R2) + V(R1, R2,
// x_e) on the full nr x nr grid.
TEST(StretchStates, PairBasesSplitTheFullRadialProblem) {
  const rovib::Basis& basis = small_basis();
  const int nr = basis.nr(), n = nr * nr;
  const auto r = basis.r();
  const ColMajorView t(basis.t_r(), nr);
  std::vector<double> h(static_cast<std::size_t>(n) * n, 0.0), e(n), work(n);
  const ColMajorView hv(std::span<double>(h), n);
  const double x_e = kRadauEquilibrium.cR;
  const rovib::RadauPotential water = rovib::radau_surface(rovib::Masses::water());
  for (int i = 1; i <= nr; ++i)
    for (int j = 1; j <= nr; ++j)
      for (int k = 1; k <= nr; ++k)
        for (int l = 1; l <= nr; ++l) {
          double x = (j == l ? t(i, k) : 0.0) + (i == k ? t(j, l) : 0.0);
          if (i == k && j == l)
            x += std::min(water(r[std::max(i, j) - 1], r[std::min(i, j) - 1], x_e), basis.ceiling());
          hv((i - 1) * nr + j, (k - 1) * nr + l) = x;
        }
  tql(n, n, h, e, work);

  const std::array<StretchSet, 2> sets = symmetric_stretch_states(basis, water_surface(), kEverything);
  EXPECT_EQ(sets[0].count, nr * (nr + 1) / 2);
  EXPECT_EQ(sets[1].count, nr * (nr - 1) / 2);
  std::vector<double> both = sets[0].energy;
  both.insert(both.end(), sets[1].energy.begin(), sets[1].energy.end());
  std::sort(both.begin(), both.end());
  ASSERT_EQ(both.size(), e.size());
  for (int s = 0; s < n; ++s) EXPECT_NEAR(both[s], e[s], 1e-12) << s;
}

// E0(s, b) is <s b|H|s b> of the grid Hamiltonian, and the products are
// orthonormal: a product's own weights are 1 on itself and 0 elsewhere.
TEST(ZeroOrderProducts, EnergiesAreTheGridDiagonalAndProductsOrthonormal) {
  const rovib::Basis& basis = small_basis();
  const int nx = basis.nx();
  const std::array<StretchSet, 2> sets = symmetric_stretch_states(basis, water_surface(), kEverything);
  for (const rovib::Block block : {rovib::Block::a1, rovib::Block::b2}) {
    SCOPED_TRACE(rovib::block_name(block));
    const StretchSet& set = sets[block == rovib::Block::a1 ? 0 : 1];
    const PairGrid grid = pair_grid(basis, block);
    const BendSet bend = bend_states(set, {nx, basis.t_x(), grid.v, grid.gsum});
    rovib::BlockHamiltonian h(basis, block);
    const int dim = basis.dim(block);
    std::vector<double> psi(dim), hpsi(dim), w(static_cast<std::size_t>(set.count) * nx), work(nx);
    std::vector<int> all(set.count);
    for (int s = 0; s < set.count; ++s) all[s] = s;
    for (const int s : {0, 1, set.count / 2, set.count - 1}) {
      for (const int b : {0, 1, nx - 1}) {
        for (int p = 0; p < set.points; ++p)
          for (int k = 0; k < nx; ++k)
            psi[static_cast<std::size_t>(p) * nx + k] =
                set.vectors[static_cast<std::size_t>(set.points) * s + p] *
                bend.vectors[static_cast<std::size_t>(nx) * (b + static_cast<std::size_t>(nx) * s) + k];
        h.apply_plain(psi, hpsi);
        double diagonal = 0.0;
        for (int i = 0; i < dim; ++i) diagonal += psi[i] * hpsi[i];
        EXPECT_NEAR(set.kinetic[s] + bend.energy[static_cast<std::size_t>(nx) * s + b], diagonal, 1e-12)
            << s << " " << b;
        weights(set, bend, all, psi, w, work);
        for (int s2 = 0; s2 < set.count; ++s2)
          for (int b2 = 0; b2 < nx; ++b2)
            EXPECT_NEAR(w[static_cast<std::size_t>(s2) * nx + b2], s2 == s && b2 == b ? 1.0 : 0.0, 1e-12);
      }
    }
  }
}

// Water's stretch states on the default grid, kept to 36000 cm-1: complete
// polyads to N = 10 in both blocks, each state almost wholly in its polyad,
// the states of a polyad in the normal-mode order, and the local-mode pair of
// each polyad from N = 4 on (N 0 0 in A1, N-1 0 1 in B2) less than 4 cm-1
// apart, the A1 member lower.
TEST(StretchStates, WaterPolyadsOnTheDefaultGrid) {
  const rovib::Basis basis(complete({}), rovib::Masses::water());
  const std::array<StretchSet, 2> sets = symmetric_stretch_states(basis, water_surface(), 36000.0 / kAutocm);
  std::map<std::pair<int, int>, double> energy;  // (v1, v3) -> e_s
  for (int block = 0; block < 2; ++block) {
    const StretchSet& set = sets[block];
    SCOPED_TRACE(block);
    EXPECT_EQ(set.complete_to, 10);
    for (int s = 0; s < set.count; ++s) {
      if (set.v1[s] < 0) continue;
      EXPECT_EQ(set.v3[s] % 2, block);
      EXPECT_GT(set.population[s], 0.95) << set.v1[s] << " " << set.v3[s];
      EXPECT_TRUE(energy.emplace(std::pair{set.v1[s], set.v3[s]}, set.energy[s]).second);
    }
  }
  for (int n = 0; n <= 10; ++n) {
    for (int v3 = 0; v3 + 2 <= n; ++v3) {
      EXPECT_LT(energy.at({n - v3, v3}), energy.at({n - v3 - 2, v3 + 2})) << n << " " << v3;
    }
  }
  for (int n = 4; n <= 10; ++n) {
    const double split = (energy.at({n - 1, 1}) - energy.at({n, 0})) * kAutocm;
    EXPECT_GT(split, 0.0) << n;
    EXPECT_LT(split, 4.0) << n;
  }
}

}  // namespace
}  // namespace wexla::assignment
