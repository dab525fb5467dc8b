/*
 * Gathers, for each projection block k of one J and parity, the angular points, the kinetic matrix
 * and the couplings to the neighbouring blocks. There are two routes: one copies out of angheg's
 * fixed-capacity arrays, the other draws on a ProjectionBases that several J may share. Either way
 * the container is sized first and then filled through the spans it hands out.
 */
#include "rovib/angular_blocks.h"

#include <algorithm>
#include <cassert>

#include "angular/angheg.h"
#include "angular/block_arrays.h"

namespace wexla::rovib {

// For J = 3, p = 1 the sum is even and the blocks are k = 0 .. 3; p = 0 gives k = 1 .. 3.
AngularBlocks::AngularBlocks(int J, int p, int n) : J_(J), kmin_(((J + p) & 1) == 0 ? 0 : 1), n_(n) {
  assert(J >= kmin_ && n >= 1);
  const auto nn = static_cast<std::size_t>(n) * n;
  x_.assign(static_cast<std::size_t>(blocks()) * n, 0.0);
  t_.assign(blocks() * nn, 0.0);
  // m blocks have m - 1 neighbouring pairs, so both coupling arrays are empty when J = kmin.
  up_.assign((blocks() - 1) * nn, 0.0);
  down_.assign((blocks() - 1) * nn, 0.0);
}

AngularBlocks angheg_blocks(int J, int p, int n) {
  assert(J >= 0 && J <= kMaxJ && n >= 1 && n <= max_angular_points(J));
  AngularBlocks blocks(J, p, n);
  std::vector<double> xk(static_cast<std::size_t>(kBlocks) * n);
  std::vector<double> tk(kBlockMatricesSize), cp(kBlockMatricesSize), cm(kBlockMatricesSize);
  const BlockPoints x_view(xk);
  const BlockMatrices t_view(tk), cp_view(cp), cm_view(cm);
  angheg(x_view, t_view, cp_view, cm_view, J, p, n);
  for (int k = blocks.kmin(); k <= J; ++k) {
    const auto x = blocks.x(k), t = blocks.t(k);
    for (int i = 1; i <= n; ++i) {
      x[i - 1] = x_view(k, i);
      for (int j = 1; j <= n; ++j) t[(j - 1) + static_cast<std::size_t>(n) * (i - 1)] = t_view(k, j, i);
    }
    // The top block has no upper neighbour, and a slice for k = J would start past the end of the
    // storage.
    if (k < J) {
      const auto up = blocks.up(k);
      for (int i2 = 1; i2 <= n; ++i2)
        for (int i = 1; i <= n; ++i) up[(i - 1) + static_cast<std::size_t>(n) * (i2 - 1)] = cp_view(k, i, i2);
    }
    if (k > blocks.kmin()) {
      const auto down = blocks.down(k);
      for (int i2 = 1; i2 <= n; ++i2)
        for (int i = 1; i <= n; ++i) down[(i - 1) + static_cast<std::size_t>(n) * (i2 - 1)] = cm_view(k, i, i2);
    }
  }
  return blocks;
}

AngularBlocks angular_blocks(const ProjectionBases& bases, int J, int p) {
  assert(J >= 0 && J <= bases.kmax());
  const int n = bases.n();
  AngularBlocks blocks(J, p, n);
  for (int k = blocks.kmin(); k <= J; ++k) {
    const auto x = bases.x(k), t = bases.t(k);
    std::copy(x.begin(), x.end(), blocks.x(k).begin());
    std::copy(t.begin(), t.end(), blocks.t(k).begin());
    if (k < J) raising_coupling(bases, J, k, blocks.up(k));
    if (k > blocks.kmin()) lowering_coupling(bases, J, k, blocks.down(k));
  }
  return blocks;
}

AngularBlocks angular_blocks(int J, int p, int n) {
  assert(J >= 0 && n >= 1 && n <= max_block_points(J));
  // The temporary lives until the call returns, and the result holds its own copies.
  return angular_blocks(ProjectionBases(n, J), J, p);
}

}  // namespace wexla::rovib
