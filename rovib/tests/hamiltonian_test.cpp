#include "rovib/block_hamiltonian.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "angular/gsleg.h"
#include "common/portable_math.h"
#include "dvr/tql.h"
#include "rovib/basis.h"
#include "rovib/potential.h"
#include "rovib/radial_grid.h"
#include "rovib/tests/basis_support.h"

namespace wexla::rovib {
namespace {

using test::same_bits;
using test::Values;

// Small grids on the water surface, capped low enough that the cap is active
// somewhere. Shapes: the smallest grid, odd sizes that leave partial register
// blocks in both the radial and the angular index, an angular index that fills
// whole vectors, one with nx > a register chunk, and the shape of the default grid.
struct Shape {
  const char* name;
  int nr;
  int nx;
};
const Shape kShapes[] = {
    {"smallest", 2, 2},       {"odd", 5, 3},           {"partial_blocks", 7, 9},
    {"whole_vectors", 4, 16}, {"wide_angular", 6, 41}, {"radial_over_block", 13, 5},
    {"default_like", 9, 30},
};

Basis small_basis(int nr, int nx, double ceiling = 0.1) {
  complete_bdata();
  return test::water_sine_basis(nr, 1.0, 3.2, nx, ceiling);
}

TEST(BlockHamiltonian, FastEqualsPlainLoopsBitForBitForEveryThreadCount) {
  for (const Shape& s : kShapes) {
    const Basis basis = small_basis(s.nr, s.nx);
    for (Block block : {Block::a1, Block::b2}) {
      for (int threads : {1, 2, 3, 7}) {
        BlockHamiltonian h(basis, block);
        parallel::ThreadTeam team(threads);
        for (const std::vector<double>& in : test::action_inputs(h.dim(), 1234)) {
          std::vector<double> fast(h.dim()), plain(h.dim());
          h.apply(in, fast, team);
          h.apply_plain(in, plain);
          EXPECT_TRUE(same_bits(fast, plain)) << s.name << " " << block_name(block) << " threads " << threads;
          // Repeated calls reuse the work grids: nothing carried over.
          std::vector<double> again(h.dim());
          h.apply(in, again, team);
          EXPECT_TRUE(same_bits(fast, again)) << s.name << " " << block_name(block) << " threads " << threads;
        }
      }
    }
  }
}

TEST(BlockHamiltonian, BlockActionIsTheFullGridActionRestrictedToTheBlock) {
  const Shape shapes[] = {{"square", 4, 4}, {"odd", 5, 3}};
  for (const Shape& s : shapes) {
    const Basis basis = small_basis(s.nr, s.nx, 0.3);
    const std::vector<double> h = test::dense_full_grid(basis);
    const int n = basis.full_dim();
    for (Block block : {Block::a1, Block::b2}) {
      BlockHamiltonian op(basis, block);
      parallel::ThreadTeam team(3);
      const std::vector<double> in = Values(77).vector(op.dim());
      std::vector<double> full(n), h_full(n, 0.0), expected(op.dim()), out(op.dim());
      basis.unpack(block, in, full);
      for (int q = 0; q < n; ++q)
        for (int p = 0; p < n; ++p) h_full[p] += h[static_cast<std::size_t>(q) * n + p] * full[q];
      basis.pack(block, h_full, expected);
      op.apply(in, out, team);
      for (int p = 0; p < op.dim(); ++p)
        EXPECT_NEAR(out[p], expected[p], 1e-13 * (1.0 + std::abs(expected[p]))) << s.name << " " << p;
    }
  }
}

TEST(BlockHamiltonian, IsSymmetric) {
  const Basis basis = small_basis(11, 13, 0.5);
  for (Block block : {Block::a1, Block::b2}) {
    BlockHamiltonian h(basis, block);
    parallel::ThreadTeam team(2);
    Values values(5);
    const std::vector<double> u = values.vector(h.dim()), v = values.vector(h.dim());
    std::vector<double> hu(h.dim()), hv(h.dim());
    h.apply(u, hu, team);
    h.apply(v, hv, team);
    double u_hv = 0.0, v_hu = 0.0, scale = 0.0;
    for (int p = 0; p < h.dim(); ++p) {
      u_hv += u[p] * hv[p];
      v_hu += v[p] * hu[p];
      scale += std::abs(u[p] * hv[p]);
    }
    EXPECT_NEAR(u_hv, v_hu, 1e-14 * scale) << block_name(block);
  }
}

TEST(BlockHamiltonian, FlopCountFollowsTheShape) {
  const Basis basis = small_basis(6, 10);
  const BlockHamiltonian a1(basis, Block::a1), b2(basis, Block::b2);
  // Radial: 2 nr^3 nx; angular: 2 pairs nx^2; a few per grid point.
  EXPECT_GT(a1.flops(), 2.0 * 216 * 10 + 2.0 * 21 * 100);
  EXPECT_LT(a1.flops(), 2.0 * 216 * 10 + 2.0 * 21 * 100 + 10.0 * 21 * 10);
  EXPECT_GT(b2.flops(), 2.0 * 216 * 10 + 2.0 * 15 * 100);
  EXPECT_LT(b2.flops(), 2.0 * 216 * 10 + 2.0 * 15 * 100 + 10.0 * 15 * 10);
}

// With a potential that does not depend on the angle, H splits by the angular
// momentum l; for l = 0 it is h (x) 1 + 1 (x) h with h the one-dimensional
// radial Hamiltonian, so the l = 0 levels are e_a + e_b (a >= b in A1, a > b in
// B2) and every other level has l > 0. The l = 0 weight of a level is the
// squared projection of its angular part on the l = 0 function.
TEST(BlockHamiltonian, AngleFreePotentialGivesSumsOfRadialLevels) {
  complete_bdata();
  const int nr = 12, nx = 5;
  const auto morse = [](double r) {
    const double y = 1.0 - portable::exp(-1.1 * (r - 1.8));
    return 0.19 * y * y;
  };
  const RadialGrid radial = sine_radial_grid(nr, 0.9, 4.0, Masses::water().m1());
  const Basis basis(
      radial, nx, [&](double r1, double r2, double) { return morse(r1) + morse(r2); }, 10.0, Masses::water().m1());

  // Radial levels e_a of h = T_R + diag(m(r_i)).
  std::vector<double> h1 = radial.kinetic;
  for (int i = 0; i < nr; ++i) h1[i * (nr + 1)] += morse(radial.points[i]);
  const std::vector<double> e = test::eigenvalues(h1, nr);

  // The l = 0 row of the angular transformation.
  std::vector<double> xs(nx), tx(nx * nx), u(nx * nx);
  int count = nx;
  gsleg(nx, count, xs, tx, 0, u);

  for (Block block : {Block::a1, Block::b2}) {
    std::vector<double> sums;
    for (int a = 0; a < nr; ++a)
      for (int b = 0; b < (block == Block::a1 ? a + 1 : a); ++b) sums.push_back(e[a] + e[b]);
    std::sort(sums.begin(), sums.end());

    BlockHamiltonian h(basis, block);
    std::vector<double> vectors = test::dense_matrix(h);
    const int n = h.dim();
    std::vector<double> levels(n), work(n);
    tql(n, n, vectors, levels, work);
    std::vector<double> l0_levels;
    for (int c = 0; c < n; ++c) {
      double weight = 0.0;
      for (int pair = 0; pair < basis.pairs(block); ++pair) {
        double projection = 0.0;
        for (int k = 0; k < nx; ++k) projection += u[k * nx] * vectors[static_cast<std::size_t>(c) * n + pair * nx + k];
        weight += projection * projection;
      }
      EXPECT_TRUE(weight < 1e-8 || weight > 1.0 - 1e-8) << block_name(block) << " level " << c << " weight " << weight;
      if (weight > 0.5) l0_levels.push_back(levels[c]);
    }
    ASSERT_EQ(l0_levels.size(), sums.size()) << block_name(block);
    for (std::size_t q = 0; q < sums.size(); ++q)
      EXPECT_NEAR(l0_levels[q], sums[q], 1e-12 * (1.0 + std::abs(sums[q]))) << block_name(block) << " " << q;
  }
}

}  // namespace
}  // namespace wexla::rovib
