#include "rovib/rotational_hamiltonian.h"

#include <algorithm>
#include <cassert>
#include <utility>
#include <vector>

#include "rovib/register_kernel.h"
#include "rovib/simd.h"

namespace wexla::rovib {

using kernel::AlignedDoubles;
using kernel::kRows;
using kernel::rows_for;
using simd::kLanes;
using simd::Vec;

namespace {

int padded(int n) { return (n + kLanes - 1) / kLanes * kLanes; }

// J(J+1) - 2k^2 of block k.
double centrifugal(int J, int k) { return static_cast<double>(J * (J + 1) - 2 * k * k); }

// Column-major n x n matrix m as n columns of `stride` doubles (zero padding).
void pad_columns(std::span<const double> m, int n, int stride, double* to) {
  for (int col = 0; col < n; ++col)
    for (int row = 0; row < n; ++row)
      to[static_cast<std::size_t>(col) * stride + row] = m[row + static_cast<std::size_t>(n) * col];
}

}  // namespace

// The fast path's storage. The angular index runs over np >= n values (whole
// vectors); padding lanes are zero in every input row and matrix column, and
// their results are never read.
struct RotationalHamiltonian::Kernel {
  int blocks = 0, nr1 = 0, nr2 = 0, n = 0, np = 0, nv = 0;
  bool coupled = false;    // more than one block
  std::vector<double> t1;  // nr1 x nr1, column-major
  std::vector<double> t2;  // nr2 x nr2
  std::vector<double> g2;  // per j
  std::vector<double> gs;  // g1_i + g2_j at i nr2 + j
  AlignedDoubles t;        // block b: column a' of t_k at (b n + a') np
  AlignedDoubles up;       // coupling b (k = kmin + b -> k + 1): column a' at (b n + a') np
  AlignedDoubles down;     // coupling b (k = kmin + b + 1 -> k): column a' at (b n + a') np
  AlignedDoubles d;        // V + g2 rot_k at cell(b, i, j)
  AlignedDoubles psi;      // the input, padded rows
  AlignedDoubles s;        // radial sums
  AlignedDoubles c;        // angular kinetic sums
  AlignedDoubles q;        // coupling sums (coupled only)
  std::vector<std::pair<int, int>> chunks;

  // Positions: grid point (b, i, j) of the padded work grids, of the input and
  // output vectors (block b counted from kmin), and column a of block or
  // coupling b's padded angular matrix.
  std::size_t cell(int b, int i, int j) const { return ((static_cast<std::size_t>(b) * nr1 + i) * nr2 + j) * np; }
  std::size_t index(int b, int i, int j) const { return ((static_cast<std::size_t>(b) * nr1 + i) * nr2 + j) * n; }
  std::size_t column_of(int b, int a) const { return (static_cast<std::size_t>(b) * n + a) * np; }

  void column(std::span<const double> in, int b, int j);
  void row(std::span<const double> in, std::span<double> out, int b, int i);
};

RotationalHamiltonian::RotationalHamiltonian(const RotationalBasis& basis)
    : basis_(basis), kernel_(std::make_unique<Kernel>()) {
  Kernel& k = *kernel_;
  k.blocks = basis.blocks();
  k.nr1 = basis.nr1();
  k.nr2 = basis.nr2();
  k.n = basis.n();
  k.np = padded(k.n);
  k.nv = k.np / kLanes;
  k.coupled = k.blocks > 1;
  k.t1.assign(basis.t1().begin(), basis.t1().end());
  k.t2.assign(basis.t2().begin(), basis.t2().end());
  k.g2.assign(basis.g2().begin(), basis.g2().end());
  k.gs.resize(static_cast<std::size_t>(k.nr1) * k.nr2);
  for (int i = 0; i < k.nr1; ++i)
    for (int j = 0; j < k.nr2; ++j) k.gs[static_cast<std::size_t>(i) * k.nr2 + j] = basis.g1()[i] + basis.g2()[j];

  const AngularBlocks& angular = basis.angular();
  const std::size_t matrices = static_cast<std::size_t>(k.blocks) * k.n * k.np;
  k.t.assign(matrices);
  for (int b = 0; b < k.blocks; ++b)
    pad_columns(angular.t(basis.kmin() + b), k.n, k.np, k.t.data() + k.column_of(b, 0));
  if (k.coupled) {
    const std::size_t couplings = static_cast<std::size_t>(k.blocks - 1) * k.n * k.np;
    k.up.assign(couplings);
    k.down.assign(couplings);
    for (int b = 0; b + 1 < k.blocks; ++b) {
      pad_columns(angular.up(basis.kmin() + b), k.n, k.np, k.up.data() + k.column_of(b, 0));
      pad_columns(angular.down(basis.kmin() + b + 1), k.n, k.np, k.down.data() + k.column_of(b, 0));
    }
  }

  const std::size_t grid = static_cast<std::size_t>(k.blocks) * k.nr1 * k.nr2 * k.np;
  k.d.assign(grid);
  for (int b = 0; b < k.blocks; ++b) {
    const double rot = centrifugal(basis.J(), basis.kmin() + b);
    const auto v = basis.v(basis.kmin() + b);
    for (int i = 0; i < k.nr1; ++i)
      for (int j = 0; j < k.nr2; ++j)
        for (int a = 0; a < k.n; ++a)
          k.d[k.cell(b, i, j) + a] = v[(static_cast<std::size_t>(i) * k.nr2 + j) * k.n + a] + k.g2[j] * rot;
  }
  k.psi.assign(grid);
  k.s.assign(grid);
  k.c.assign(grid);
  if (k.coupled) k.q.assign(grid);
  k.chunks = kernel::chunks(k.nv);
}

RotationalHamiltonian::~RotationalHamiltonian() = default;

// Column (b, j): the input psi(b, ., j, .) in padded rows, then
// s(b, i, j, .) = sum_{i'} T1(i, i') psi(b, i', j, .) for every i, in register
// blocks of several i sharing each row psi(b, i', j). Writes only column j of
// block b of psi and s.
void RotationalHamiltonian::Kernel::column(std::span<const double> in, int b, int j) {
  for (int i = 0; i < nr1; ++i) {
    const double* from = in.data() + index(b, i, j);
    std::copy(from, from + n, psi.data() + cell(b, i, j));
  }
  const auto& fresh = kernel::kernels(false);
  const double* coef[kRows];
  double* rows_out[kRows];
  for (const auto& [v0, width] : chunks) {
    const int block_rows = rows_for(width);
    for (int i0 = 0; i0 < nr1; i0 += block_rows) {
      const int count = std::min(block_rows, nr1 - i0);
      for (int r = 0; r < count; ++r) {
        coef[r] = t1.data() + (i0 + r);
        rows_out[r] = s.data() + cell(b, i0 + r, j) + v0 * kLanes;
      }
      fresh[count - 1][width - 1](nr1, coef, nr1, psi.data() + cell(b, 0, j) + v0 * kLanes,
                                  static_cast<std::ptrdiff_t>(nr2) * np, rows_out);
    }
  }
}

// Row (b, i), every j, once the columns of block b are done: s continued with
// the T2 terms (rows psi(b, i, j')), c (coefficients in(b, i, j, a'), rows the
// columns of t_k), q (coefficients from the neighbouring blocks of the input,
// rows the columns of the couplings), then the outputs out(b, i, ., .). Writes
// only row i of block b of s, c, q and out.
void RotationalHamiltonian::Kernel::row(std::span<const double> in, std::span<double> out, int b, int i) {
  const auto& fresh = kernel::kernels(false);
  const auto& continued = kernel::kernels(true);
  const double* coef[kRows];
  double* rows_out[kRows];
  for (const auto& [v0, width] : chunks) {
    const int block_rows = rows_for(width);
    for (int j0 = 0; j0 < nr2; j0 += block_rows) {
      const int count = std::min(block_rows, nr2 - j0);
      for (int r = 0; r < count; ++r) {
        coef[r] = t2.data() + (j0 + r);
        rows_out[r] = s.data() + cell(b, i, j0 + r) + v0 * kLanes;
      }
      continued[count - 1][width - 1](nr2, coef, nr2, psi.data() + cell(b, i, 0) + v0 * kLanes, np, rows_out);
    }
  }
  // target(b, i, j, .) (+)= sum_{a'} columns[a'] in(source, i, j, a') for every j.
  auto angular = [&](AlignedDoubles& target, const double* columns, int source, bool accumulate) {
    const auto& table = accumulate ? continued : fresh;
    for (const auto& [v0, width] : chunks) {
      const int block_rows = rows_for(width);
      for (int j0 = 0; j0 < nr2; j0 += block_rows) {
        const int count = std::min(block_rows, nr2 - j0);
        for (int r = 0; r < count; ++r) {
          coef[r] = in.data() + index(source, i, j0 + r);
          rows_out[r] = target.data() + cell(b, i, j0 + r) + v0 * kLanes;
        }
        table[count - 1][width - 1](n, coef, 1, columns + v0 * kLanes, np, rows_out);
      }
    }
  };
  angular(c, t.data() + column_of(b, 0), b, false);
  if (b > 0) angular(q, up.data() + column_of(b - 1, 0), b - 1, false);
  if (b + 1 < blocks) angular(q, down.data() + column_of(b, 0), b + 1, b > 0);

  for (int j = 0; j < nr2; ++j) {
    const std::size_t at = cell(b, i, j);
    const double gsum = gs[static_cast<std::size_t>(i) * nr2 + j];
    const double g = g2[j];
    double* to = out.data() + index(b, i, j);
    for (int v = 0; v < nv; ++v) {
      const std::size_t e = at + static_cast<std::size_t>(v) * kLanes;
      Vec f = (simd::load(s.data() + e) + gsum * simd::load(c.data() + e)) +
              simd::load(d.data() + e) * simd::load(psi.data() + e);
      if (coupled) f = f - g * simd::load(q.data() + e);
      const int lane0 = v * kLanes;
      if (lane0 + kLanes <= n) {
        simd::store(to + lane0, f);
      } else {
        for (int l = 0; lane0 + l < n; ++l) to[lane0 + l] = f[l];
      }
    }
  }
}

void RotationalHamiltonian::apply(std::span<const double> in, std::span<double> out, parallel::ThreadTeam& team) {
  assert(static_cast<int>(in.size()) == dim() && static_cast<int>(out.size()) == dim());
  Kernel& k = *kernel_;
  if (team.size() <= k.blocks) {
    // Whole projection blocks as pieces, at least one per thread: every piece
    // reads the input and writes only its own block's work rows and outputs,
    // so nothing a piece wrote moves between cores.
    auto by_block = [&](int b) {
      for (int j = 0; j < k.nr2; ++j) k.column(in, b, j);
      for (int i = 0; i < k.nr1; ++i) k.row(in, out, b, i);
    };
    team.run(by_block, k.blocks);
  } else {
    auto by_column = [&](int piece) { k.column(in, piece / k.nr2, piece % k.nr2); };
    team.run(by_column, k.blocks * k.nr2);
    auto by_row = [&](int piece) { k.row(in, out, piece / k.nr1, piece % k.nr1); };
    team.run(by_row, k.blocks * k.nr1);
  }
}

void RotationalHamiltonian::apply_plain(std::span<const double> in, std::span<double> out) const {
  assert(static_cast<int>(in.size()) == dim() && static_cast<int>(out.size()) == dim());
  const RotationalBasis& B = basis_;
  const int nr1 = B.nr1(), nr2 = B.nr2(), n = B.n(), kmin = B.kmin(), J = B.J();
  const auto t1 = B.t1(), t2 = B.t2(), g1 = B.g1(), g2 = B.g2();
  const AngularBlocks& ang = B.angular();
  for (int k = kmin; k <= J; ++k) {
    const auto tk = ang.t(k);
    const auto v = B.v(k);
    const double rot = centrifugal(J, k);
    for (int i = 0; i < nr1; ++i)
      for (int j = 0; j < nr2; ++j)
        for (int a = 0; a < n; ++a) {
          double s = 0.0;
          for (int ip = 0; ip < nr1; ++ip)
            s = s + t1[i + static_cast<std::size_t>(nr1) * ip] * in[B.index(k, ip, j, a)];
          for (int jp = 0; jp < nr2; ++jp)
            s = s + t2[j + static_cast<std::size_t>(nr2) * jp] * in[B.index(k, i, jp, a)];
          double c = 0.0;
          for (int ap = 0; ap < n; ++ap) c = c + tk[a + static_cast<std::size_t>(n) * ap] * in[B.index(k, i, j, ap)];
          const double d = v[(static_cast<std::size_t>(i) * nr2 + j) * n + a] + g2[j] * rot;
          double f = (s + (g1[i] + g2[j]) * c) + d * in[B.index(k, i, j, a)];
          if (J > kmin) {
            double q = 0.0;
            if (k > kmin) {
              const auto up = ang.up(k - 1);
              for (int ap = 0; ap < n; ++ap)
                q = q + up[a + static_cast<std::size_t>(n) * ap] * in[B.index(k - 1, i, j, ap)];
            }
            if (k < J) {
              const auto down = ang.down(k + 1);
              for (int ap = 0; ap < n; ++ap)
                q = q + down[a + static_cast<std::size_t>(n) * ap] * in[B.index(k + 1, i, j, ap)];
            }
            f = f - g2[j] * q;
          }
          out[B.index(k, i, j, a)] = f;
        }
  }
}

double rotational_flops(int nr1, int nr2, int n, int blocks) {
  const double points = static_cast<double>(nr1) * nr2 * n;
  const double neighbours = blocks > 1 ? 2.0 * (blocks - 1) : 0.0;  // block-to-block couplings in all
  const double per_block = points * (2.0 * (nr1 + nr2) + 2.0 * n + 4.0 + (blocks > 1 ? 2.0 : 0.0));
  return blocks * per_block + neighbours * points * 2.0 * n;
}

double RotationalHamiltonian::flops() const {
  return rotational_flops(basis_.nr1(), basis_.nr2(), basis_.n(), basis_.blocks());
}

std::size_t RotationalHamiltonian::storage_bytes() const {
  const Kernel& k = *kernel_;
  const std::size_t vectors = (k.t1.size() + k.t2.size() + k.g2.size() + k.gs.size()) * sizeof(double);
  return vectors + k.t.bytes() + k.up.bytes() + k.down.bytes() + k.d.bytes() + k.psi.bytes() + k.s.bytes() +
         k.c.bytes() + k.q.bytes();
}

std::size_t rotational_storage_bytes(int nr1, int nr2, int n, int J, int p) {
  const std::size_t blocks = static_cast<std::size_t>(J - (((J + p) & 1) == 0 ? 0 : 1) + 1);
  const std::size_t r1 = nr1, r2 = nr2, nn = n, np = padded(n);
  constexpr std::size_t slack = 8;  // AlignedDoubles' alignment room
  const std::size_t couplings = blocks - 1;
  auto aligned = [](std::size_t size) { return size == 0 ? 0 : size + slack; };
  const std::size_t basis =
      2 * (r1 + r2) + r1 * r1 + r2 * r2 + blocks * r1 * r2 * nn + blocks * (nn + nn * nn) + 2 * couplings * nn * nn;
  const std::size_t grid = aligned(blocks * r1 * r2 * np);
  const std::size_t op = r1 * r1 + r2 * r2 + r2 + r1 * r2 + aligned(blocks * nn * np) +
                         2 * aligned(couplings * nn * np) + 4 * grid + (couplings > 0 ? grid : 0);
  return (basis + op) * sizeof(double);
}

}  // namespace wexla::rovib
