#include "rovib/block_hamiltonian.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "rovib/register_kernel.h"
#include "rovib/simd.h"

namespace wexla::rovib {

using kernel::AlignedDoubles;
using kernel::kRows;
using kernel::rows_for;
using simd::kLanes;
using simd::Vec;

// Padded work storage of the fast path: the angular index runs over nxp >= nx
// values (whole vectors); the padding lanes are zero in every input and their
// results are never read.
struct BlockHamiltonian::Kernel {
  int nr = 0, nx = 0, nxp = 0, nv = 0, npairs = 0;
  Block block = Block::a1;
  bool symmetric = true;           // block == Block::a1
  std::vector<double> t_r;         // nr x nr, column-major
  AlignedDoubles t_x;              // column k' of T_x at k' * nxp
  AlignedDoubles v;                // potential on the pairs, at pair * nxp
  std::vector<double> g_sum;       // g_i + g_j per pair
  std::vector<int> first, second;  // (i, j) of each pair
  AlignedDoubles psi;              // the input on the full grid, (i, j) at cell(i, j)
  AlignedDoubles b;                // sum_{j'} T_R(j,j') psi(i,j',.) for every (i, j)
  AlignedDoubles c;                // sum_{k'} T_x(.,k') psi(i,j,k') at pair * nxp
  // Register blocks of the angular index: (first vector, vectors).
  std::vector<std::pair<int, int>> chunks;

  std::size_t cell(int i, int j) const { return (static_cast<std::size_t>(i) * nr + j) * nxp; }
  std::size_t slot(int pair) const { return static_cast<std::size_t>(pair) * nxp; }
  // The pair index of (i, j), i >= j (i > j in an antisymmetric block).
  std::size_t pair_of(int i, int j) const { return pair_index(block, i, j); }
};

BlockHamiltonian::BlockHamiltonian(const Basis& basis, Block block)
    : basis_(basis), block_(block), kernel_(make_kernel(basis, block)) {}

std::unique_ptr<BlockHamiltonian::Kernel> BlockHamiltonian::make_kernel(const Basis& basis, Block block) {
  auto kernel = std::make_unique<Kernel>();
  Kernel& k = *kernel;
  k.nr = basis.nr();
  k.nx = basis.nx();
  k.nv = (k.nx + kLanes - 1) / kLanes;
  k.nxp = k.nv * kLanes;
  k.npairs = basis.pairs(block);
  k.block = block;
  k.symmetric = block == Block::a1;
  k.t_r.assign(basis.t_r().begin(), basis.t_r().end());

  k.t_x.assign(static_cast<std::size_t>(k.nx) * k.nxp);
  for (int kp = 0; kp < k.nx; ++kp)
    for (int kk = 0; kk < k.nx; ++kk) k.t_x[static_cast<std::size_t>(kp) * k.nxp + kk] = basis.t_x()[kk + k.nx * kp];

  k.v.assign(static_cast<std::size_t>(k.npairs) * k.nxp);
  for (int i = 0; i < k.nr; ++i) {
    for (int j = 0; j < (k.symmetric ? i + 1 : i); ++j) {
      const int p = static_cast<int>(k.first.size());
      k.first.push_back(i);
      k.second.push_back(j);
      k.g_sum.push_back(basis.g()[i] + basis.g()[j]);
      for (int kk = 0; kk < k.nx; ++kk)
        k.v[k.slot(p) + kk] = basis.v()[(static_cast<std::size_t>(i) * k.nr + j) * k.nx + kk];
    }
  }
  assert(static_cast<int>(k.first.size()) == k.npairs);

  k.psi.assign(static_cast<std::size_t>(k.nr) * k.nr * k.nxp);
  k.b.assign(static_cast<std::size_t>(k.nr) * k.nr * k.nxp);
  k.c.assign(static_cast<std::size_t>(k.npairs) * k.nxp);

  k.chunks = kernel::chunks(k.nv);
  return kernel;
}

BlockHamiltonian::~BlockHamiltonian() = default;

void BlockHamiltonian::apply(std::span<const double> in, std::span<double> out, parallel::ThreadTeam& team) {
  assert(static_cast<int>(in.size()) == dim() && static_cast<int>(out.size()) == dim());
  Kernel& k = *kernel_;
  const int nr = k.nr, nx = k.nx;
  const double sign = k.symmetric ? 1.0 : -1.0;

  // 1. One piece of work per radial index i, the longest (largest i) first:
  //    psi(i, ., .), the input on row i of the full grid (Basis::unpack with
  //    padded rows; the diagonal of an antisymmetric block and the padding
  //    lanes stay zero); then from it b(i, j, .) for every j (T_R psi(i, ., .),
  //    in register blocks of several j) and c(i, j, .) for the pairs j <= i
  //    (blocks of several pairs). Each piece writes only row i.
  auto rows = [&](int piece) {
    const int i = nr - 1 - piece;
    for (int j = 0; j < nr; ++j) {
      const bool lower = i >= j;
      if (i == j && !k.symmetric) continue;
      const std::size_t p = k.pair_of(lower ? i : j, lower ? j : i);
      const double* from = in.data() + p * nx;
      double* to = k.psi.data() + k.cell(i, j);
      if (i == j) {
        for (int kk = 0; kk < nx; ++kk) to[kk] = from[kk];
      } else if (lower) {
        for (int kk = 0; kk < nx; ++kk) to[kk] = from[kk] * kInvSqrt2;
      } else {
        for (int kk = 0; kk < nx; ++kk) {
          const double h = from[kk] * kInvSqrt2;
          to[kk] = sign * h;
        }
      }
    }
    const double* coef[kRows];
    double* out_rows[kRows];
    // b: coefficients T_R(j, j') (column j' of row j, stride nr), rows psi(i, j', .).
    for (const auto& [v0, width] : k.chunks) {
      const int block_rows = rows_for(width);
      for (int j0 = 0; j0 < nr; j0 += block_rows) {
        const int count = std::min(block_rows, nr - j0);
        for (int r = 0; r < count; ++r) {
          coef[r] = k.t_r.data() + (j0 + r);
          out_rows[r] = k.b.data() + k.cell(i, j0 + r) + v0 * kLanes;
        }
        kernel::kernels(false)[count - 1][width - 1](nr, coef, nr, k.psi.data() + k.cell(i, 0) + v0 * kLanes, k.nxp,
                                                     out_rows);
      }
    }
    // c: coefficients psi(i, j, k') of each pair, rows the columns of T_x.
    const int first_pair = static_cast<int>(k.pair_of(i, 0));
    const int pairs_in_row = k.symmetric ? i + 1 : i;
    for (const auto& [v0, width] : k.chunks) {
      const int block_rows = rows_for(width);
      for (int q0 = 0; q0 < pairs_in_row; q0 += block_rows) {
        const int count = std::min(block_rows, pairs_in_row - q0);
        for (int r = 0; r < count; ++r) {
          coef[r] = k.psi.data() + k.cell(i, q0 + r);
          out_rows[r] = k.c.data() + k.slot(first_pair + q0 + r) + v0 * kLanes;
        }
        kernel::kernels(false)[count - 1][width - 1](nx, coef, 1, k.t_x.data() + v0 * kLanes, k.nxp, out_rows);
      }
    }
  };
  team.run(rows, nr);

  // 2. f = ((a + b) + (g_i + g_j) c) + V psi with a(i,j) = +-b(j,i), then the
  //    block coefficient: f on the diagonal, (f + f)/sqrt(2) off it. Piece p
  //    takes the pairs of the row of piece p in step 1, so that on a team
  //    the thread that made b(i, .), c and psi(i, .) of row i finds them in
  //    its own cache (only the partners b(j, i) come from other rows).
  auto combine = [&](int piece) {
    const int row = nr - 1 - piece;
    const int lo = static_cast<int>(k.pair_of(row, 0));
    const int hi = lo + (k.symmetric ? row + 1 : row);
    for (int p = lo; p < hi; ++p) {
      const int i = k.first[p], j = k.second[p];
      const double* bji = k.b.data() + k.cell(j, i);
      const double* bij = k.b.data() + k.cell(i, j);
      const double* cc = k.c.data() + k.slot(p);
      const double* vv = k.v.data() + k.slot(p);
      const double* ps = k.psi.data() + k.cell(i, j);
      const double gs = k.g_sum[p];
      double* to = out.data() + static_cast<std::size_t>(p) * nx;
      for (int v = 0; v < k.nv; ++v) {
        const int at = v * kLanes;
        // a = b(j,i) for A1, 0 - b(j,i) for B2 (the same bits as the sum of
        // the negated terms), without a branch per lane.
        const Vec bm = simd::load(bji + at);
        const Vec a = k.symmetric ? bm : (Vec{} + 0.0) - bm;
        Vec f = ((a + simd::load(bij + at)) + gs * simd::load(cc + at)) + simd::load(vv + at) * simd::load(ps + at);
        if (i != j) f = (f + f) * kInvSqrt2;
        if (at + kLanes <= nx) {
          simd::store(to + at, f);
        } else {
          for (int l = 0; at + l < nx; ++l) to[at + l] = f[l];
        }
      }
    }
  };
  team.run(combine, nr);
}

void BlockHamiltonian::apply_plain(std::span<const double> in, std::span<double> out) const {
  const int nr = basis_.nr(), nx = basis_.nx();
  const auto t_r = basis_.t_r(), t_x = basis_.t_x(), g = basis_.g(), v = basis_.v();
  std::vector<double> psi(static_cast<std::size_t>(basis_.full_dim()));
  std::vector<double> f(psi.size());
  basis_.unpack(block_, in, psi);
  auto at = [nr, nx](int i, int j, int k) { return (static_cast<std::size_t>(i) * nr + j) * nx + k; };
  for (int i = 0; i < nr; ++i) {
    for (int j = 0; j < nr; ++j) {
      for (int k = 0; k < nx; ++k) {
        double a = 0.0;
        for (int ip = 0; ip < nr; ++ip) a = a + t_r[i + nr * ip] * psi[at(ip, j, k)];
        double b = 0.0;
        for (int jp = 0; jp < nr; ++jp) b = b + t_r[j + nr * jp] * psi[at(i, jp, k)];
        double c = 0.0;
        for (int kp = 0; kp < nx; ++kp) c = c + t_x[k + nx * kp] * psi[at(i, j, kp)];
        f[at(i, j, k)] = ((a + b) + (g[i] + g[j]) * c) + v[at(i, j, k)] * psi[at(i, j, k)];
      }
    }
  }
  basis_.pack(block_, f, out);
}

double apply_flops(const Basis& basis, Block block) {
  const double nr = basis.nr(), nx = basis.nx(), pairs = basis.pairs(block);
  const double off_diagonal = block == Block::a1 ? pairs - nr : pairs;
  const double radial = 2.0 * nr * nr * nr * nx;
  const double angular = 2.0 * pairs * nx * nx;
  const double combine = pairs * (5.0 * nx + 1.0) + off_diagonal * 2.0 * nx + (block == Block::b2 ? pairs * nx : 0.0);
  return radial + angular + combine;
}

double BlockHamiltonian::flops() const { return apply_flops(basis_, block_); }

std::vector<std::size_t> BlockHamiltonian::piece_starts() const {
  const Kernel& k = *kernel_;
  std::vector<std::size_t> starts;
  // Row 0 of an antisymmetric block has no pairs: it starts where row 1 does.
  for (int p = 0; p < k.nr; ++p) {
    const int row = k.nr - 1 - p;
    starts.push_back(k.pair_of(row, 0) * static_cast<std::size_t>(k.nx));
  }
  return starts;
}

}  // namespace wexla::rovib
