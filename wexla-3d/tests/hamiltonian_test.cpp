#include "wexla-3d/block_hamiltonian.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "wexla-3d/basis3d.h"
#include "wexla-3d/potential3d.h"
#include "wexla-3d/radial_grid.h"
#include "wexla-3d/tests/basis_support.h"

namespace wexla {
namespace {

using test::complete_constants_once;
using test::same_bits;
using test::Values;

// Small grids on the water surface, capped low enough that the cap is active
// somewhere. Shapes: the smallest grid, odd sizes that leave partial register
// blocks in both the radial and the angular index, an angular index that fills
// whole vectors, and one with nx > a register chunk.
struct Shape {
  const char* name;
  int nr;
  int nx;
};
const Shape kShapes[] = {
    {"smallest", 2, 2}, {"odd", 5, 3}, {"partial_blocks", 7, 9}, {"whole_vectors", 4, 16},
    {"wide_angular", 6, 41}, {"radial_over_block", 13, 5},
};

Basis3d small_basis(int nr, int nx, double ceiling = 0.1) {
  complete_constants_once();
  return Basis3d(sine_radial_grid(nr, 1.0, 3.2, bdata.amh1), nx, radau_potential, ceiling);
}

// Inputs: dense random values, and a sparse one (mostly zeros, with negative
// zeros), which shows any difference in the sign of a zero result.
std::vector<std::vector<double>> inputs(int dim) {
  Values values(1234 + dim);
  std::vector<std::vector<double>> all{values.vector(dim)};
  std::vector<double> sparse(dim, 0.0);
  for (int i = 0; i < dim; ++i) {
    if (i % 5 == 1) sparse[i] = -0.0;
    if (i % 11 == 3) sparse[i] = values.next();
  }
  all.push_back(sparse);
  return all;
}

TEST(BlockHamiltonian, FastEqualsPlainLoopsBitForBitForEveryThreadCount) {
  for (const Shape& s : kShapes) {
    const Basis3d basis = small_basis(s.nr, s.nx);
    for (Block block : {Block::a1, Block::b2}) {
      for (int threads : {1, 2, 3, 7}) {
        BlockHamiltonian h(basis, block, threads);
        for (const std::vector<double>& in : inputs(h.dim())) {
          std::vector<double> fast(h.dim()), plain(h.dim());
          h.apply(in, fast);
          h.apply_plain(in, plain);
          EXPECT_TRUE(same_bits(fast, plain)) << s.name << " " << block_name(block) << " threads " << threads;
          // Repeated calls reuse the work grids: nothing carried over.
          std::vector<double> again(h.dim());
          h.apply(in, again);
          EXPECT_TRUE(same_bits(fast, again)) << s.name << " " << block_name(block) << " threads " << threads;
        }
      }
    }
  }
}

// The full-grid Hamiltonian as a dense matrix, element by element from its
// definition, independent of the contractions and of the block layout.
std::vector<double> dense_full_grid(const Basis3d& b) {
  const int nr = b.nr(), nx = b.nx(), n = b.full_dim();
  std::vector<double> h(static_cast<std::size_t>(n) * n, 0.0);
  auto at = [&](int i, int j, int k) { return (i * nr + j) * nx + k; };
  auto element = [&](int p, int q) -> double& { return h[static_cast<std::size_t>(q) * n + p]; };
  for (int i = 0; i < nr; ++i)
    for (int j = 0; j < nr; ++j)
      for (int k = 0; k < nx; ++k) {
        const int p = at(i, j, k);
        for (int ip = 0; ip < nr; ++ip) element(p, at(ip, j, k)) += b.t_r()[i + nr * ip];
        for (int jp = 0; jp < nr; ++jp) element(p, at(i, jp, k)) += b.t_r()[j + nr * jp];
        for (int kp = 0; kp < nx; ++kp) element(p, at(i, j, kp)) += (b.g()[i] + b.g()[j]) * b.t_x()[k + nx * kp];
        element(p, p) += b.v()[p];
      }
  return h;
}

TEST(BlockHamiltonian, BlockActionIsTheFullGridActionRestrictedToTheBlock) {
  const Shape shapes[] = {{"square", 4, 4}, {"odd", 5, 3}};
  for (const Shape& s : shapes) {
    const Basis3d basis = small_basis(s.nr, s.nx, 0.3);
    const std::vector<double> h = dense_full_grid(basis);
    const int n = basis.full_dim();
    for (Block block : {Block::a1, Block::b2}) {
      BlockHamiltonian op(basis, block, 3);
      const std::vector<double> in = Values(77).vector(op.dim());
      std::vector<double> full(n), h_full(n, 0.0), expected(op.dim()), out(op.dim());
      basis.unpack(block, in, full);
      for (int q = 0; q < n; ++q)
        for (int p = 0; p < n; ++p) h_full[p] += h[static_cast<std::size_t>(q) * n + p] * full[q];
      basis.pack(block, h_full, expected);
      op.apply(in, out);
      for (int p = 0; p < op.dim(); ++p)
        EXPECT_NEAR(out[p], expected[p], 1e-13 * (1.0 + std::abs(expected[p]))) << s.name << " " << p;
    }
  }
}

TEST(BlockHamiltonian, IsSymmetric) {
  const Basis3d basis = small_basis(11, 13, 0.5);
  for (Block block : {Block::a1, Block::b2}) {
    BlockHamiltonian h(basis, block, 2);
    Values values(5);
    const std::vector<double> u = values.vector(h.dim()), v = values.vector(h.dim());
    std::vector<double> hu(h.dim()), hv(h.dim());
    h.apply(u, hu);
    h.apply(v, hv);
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
  const Basis3d basis = small_basis(6, 10);
  const BlockHamiltonian a1(basis, Block::a1, 1), b2(basis, Block::b2, 1);
  // Radial: 2 nr^3 nx; angular: 2 pairs nx^2; a few per grid point.
  EXPECT_GT(a1.flops_per_apply(), 2.0 * 216 * 10 + 2.0 * 21 * 100);
  EXPECT_LT(a1.flops_per_apply(), 2.0 * 216 * 10 + 2.0 * 21 * 100 + 10.0 * 21 * 10);
  EXPECT_GT(b2.flops_per_apply(), 2.0 * 216 * 10 + 2.0 * 15 * 100);
  EXPECT_LT(b2.flops_per_apply(), 2.0 * 216 * 10 + 2.0 * 15 * 100 + 10.0 * 15 * 10);
}

}  // namespace
}  // namespace wexla
