/*
 * Applies one projection block's Hamiltonian to a vector, by a vectorised path and by scalar loops
 * that add the same terms in the same order. The constructor lays out the basis's matrices and
 * diagonal for the vector kernels. An apply then makes two passes over shared work grids: one per
 * j copies the input and starts the radial sums, one per i finishes them, adds the angular part
 * and writes the output. The second pass reads what every j left behind, so the first must be
 * complete before it starts.
 */
#include "rovib/projection_hamiltonian.h"

#include <algorithm>
#include <cassert>
#include <utility>
#include <vector>

#include "rovib/register_kernel.h"
#include "rovib/rotational_hamiltonian.h"
#include "rovib/simd.h"

namespace wexla::rovib {

using kernel::AlignedDoubles;
using kernel::kRows;
using kernel::rows_for;
using simd::kLanes;
using simd::Vec;

// The fast path's storage: the angular index runs over np >= n values (whole
// vectors); padding lanes are zero in every input row and matrix column, and
// their results are never read.
struct ProjectionHamiltonian::Kernel {
  int nr1 = 0, nr2 = 0, n = 0, np = 0, nv = 0;
  std::vector<double> t1, t2;  // column-major
  std::vector<double> gs;      // g1_i + g2_j at i nr2 + j
  AlignedDoubles t;            // column a' of t_k at a' np
  AlignedDoubles d;            // V_k + g2 (jj - 2k^2) at cell(i, j)
  AlignedDoubles psi, s, c;    // the input in padded rows, radial sums, angular sums
  std::vector<std::pair<int, int>> chunks;

  // Padded and unpadded positions are not interchangeable: with nr2 = 26, n = 30 and np = 32,
  // point (1, 2) lies at 28 * 32 = 896 in the work grids but at 28 * 30 = 840 in the input, output
  // and potential.
  std::size_t cell(int i, int j) const { return (static_cast<std::size_t>(i) * nr2 + j) * np; }
  std::size_t index(int i, int j) const { return (static_cast<std::size_t>(i) * nr2 + j) * n; }

  void column(std::span<const double> in, int j);
  void row(std::span<const double> in, std::span<double> out, int i);
};

ProjectionHamiltonian::ProjectionHamiltonian(const RotationalBasis& basis, int k, double jj)
    : basis_(basis), k_(k), jj_(jj), kernel_(std::make_unique<Kernel>()) {
  assert(k >= basis.kmin() && k <= basis.J());
  Kernel& K = *kernel_;
  K.nr1 = basis.nr1();
  K.nr2 = basis.nr2();
  K.n = basis.n();
  // Rounds n up to whole vectors: n = 30 with 8 lanes gives 37 / 8 * 8 = 32, hence nv = 4.
  K.np = (K.n + kLanes - 1) / kLanes * kLanes;
  K.nv = K.np / kLanes;
  K.t1.assign(basis.t1().begin(), basis.t1().end());
  K.t2.assign(basis.t2().begin(), basis.t2().end());
  K.gs.resize(static_cast<std::size_t>(K.nr1) * K.nr2);
  for (int i = 0; i < K.nr1; ++i)
    for (int j = 0; j < K.nr2; ++j) K.gs[static_cast<std::size_t>(i) * K.nr2 + j] = basis.g1()[i] + basis.g2()[j];
  K.t.assign(static_cast<std::size_t>(K.n) * K.np);
  const auto tk = basis.angular().t(k);
  for (int col = 0; col < K.n; ++col)
    for (int row = 0; row < K.n; ++row)
      K.t[static_cast<std::size_t>(col) * K.np + row] = tk[row + static_cast<std::size_t>(K.n) * col];
  const std::size_t grid = static_cast<std::size_t>(K.nr1) * K.nr2 * K.np;
  K.d.assign(grid);
  // For jj = 12 and k = 2 this is 12 - 8 = 4. Folded into d with the potential, it costs row no
  // extra product.
  const double rot = jj - 2.0 * k * k;
  const auto v = basis.v(k);
  for (int i = 0; i < K.nr1; ++i)
    for (int j = 0; j < K.nr2; ++j)
      for (int a = 0; a < K.n; ++a) K.d[K.cell(i, j) + a] = v[K.index(i, j) + a] + basis.g2()[j] * rot;
  K.psi.assign(grid);
  K.s.assign(grid);
  K.c.assign(grid);
  K.chunks = kernel::chunks(K.nv);
}

ProjectionHamiltonian::~ProjectionHamiltonian() = default;

// Column j: the input psi(., j, .) in padded rows, then the T1 part of s for
// every i. Writes only column j of psi and s.
void ProjectionHamiltonian::Kernel::column(std::span<const double> in, int j) {
  // Only n values are copied per cell, so the padding keeps the constructor's zeros. Every i is
  // copied before the sums, because each output i draws on all i'.
  for (int i = 0; i < nr1; ++i) {
    const double* from = in.data() + index(i, j);
    std::copy(from, from + n, psi.data() + cell(i, j));
  }
  const auto& fresh = kernel::kernels(false);
  const double* coef[kRows];
  double* rows_out[kRows];
  for (const auto& [v0, width] : chunks) {
    const int block_rows = rows_for(width);
    // With 8 lanes a chunk of 4 vectors takes 24 / 4 = 6 outputs at once, so nr1 = 26 runs as 6,
    // 6, 6, 6 and 2; count selects the kernel for the short last block.
    for (int i0 = 0; i0 < nr1; i0 += block_rows) {
      const int count = std::min(block_rows, nr1 - i0);
      for (int r = 0; r < count; ++r) {
        coef[r] = t1.data() + (i0 + r);
        rows_out[r] = s.data() + cell(i0 + r, j) + v0 * kLanes;
      }
      fresh[count - 1][width - 1](nr1, coef, nr1, psi.data() + cell(0, j) + v0 * kLanes,
                                  static_cast<std::ptrdiff_t>(nr2) * np, rows_out);
    }
  }
}

// Row i, every j, once every column is done: s continued with the T2 terms,
// c, then the outputs out(i, ., .). Writes only row i of s, c and out.
void ProjectionHamiltonian::Kernel::row(std::span<const double> in, std::span<double> out, int i) {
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
        rows_out[r] = s.data() + cell(i, j0 + r) + v0 * kLanes;
      }
      // Adds onto the T1 sums that column left in s, so a row may run only once per column pass; a
      // repeat would count T2 twice.
      continued[count - 1][width - 1](nr2, coef, nr2, psi.data() + cell(i, 0) + v0 * kLanes, np, rows_out);
    }
    for (int j0 = 0; j0 < nr2; j0 += block_rows) {
      const int count = std::min(block_rows, nr2 - j0);
      for (int r = 0; r < count; ++r) {
        // The roles swap here: input values are the scalar coefficients and the columns of t_k the
        // vectors, since the output index a is the vectorised one.
        coef[r] = in.data() + index(i, j0 + r);
        rows_out[r] = c.data() + cell(i, j0 + r) + v0 * kLanes;
      }
      fresh[count - 1][width - 1](n, coef, 1, t.data() + v0 * kLanes, np, rows_out);
    }
  }
  for (int j = 0; j < nr2; ++j) {
    const std::size_t at = cell(i, j);
    const double gsum = gs[static_cast<std::size_t>(i) * nr2 + j];
    double* to = out.data() + index(i, j);
    for (int v = 0; v < nv; ++v) {
      const std::size_t e = at + static_cast<std::size_t>(v) * kLanes;
      // The grouping matches apply_plain; floating-point addition is not associative, so
      // regrouping could change the last bits.
      const Vec f = (simd::load(s.data() + e) + gsum * simd::load(c.data() + e)) +
                    simd::load(d.data() + e) * simd::load(psi.data() + e);
      const int lane0 = v * kLanes;
      if (lane0 + kLanes <= n) {
        simd::store(to + lane0, f);
      } else {
        // For n = 30 and 8 lanes the last vector begins at 24 and writes 6 values. A full store
        // would spill into the next j, and at the last j into another row or past the end of out.
        for (int l = 0; lane0 + l < n; ++l) to[lane0 + l] = f[l];
      }
    }
  }
}

void ProjectionHamiltonian::apply(std::span<const double> in, std::span<double> out, parallel::ThreadTeam& team) {
  assert(static_cast<int>(in.size()) == dim() && static_cast<int>(out.size()) == dim());
  Kernel& K = *kernel_;
  if (team.size() == 1) {
    for (int j = 0; j < K.nr2; ++j) K.column(in, j);
    for (int i = 0; i < K.nr1; ++i) K.row(in, out, i);
    return;
  }
  auto by_column = [&](int j) { K.column(in, j); };
  // Pieces with different j write disjoint cells of psi and s, so they can run in any order.
  team.run(by_column, K.nr2);
  auto by_row = [&](int i) { K.row(in, out, i); };
  team.run(by_row, K.nr1);
}

// Reads the basis directly and touches none of the work grids, which makes it an independent check
// on the layout and kernels.
void ProjectionHamiltonian::apply_plain(std::span<const double> in, std::span<double> out) const {
  assert(static_cast<int>(in.size()) == dim() && static_cast<int>(out.size()) == dim());
  const RotationalBasis& B = basis_;
  const int nr1 = B.nr1(), nr2 = B.nr2(), n = B.n();
  const auto t1 = B.t1(), t2 = B.t2(), g1 = B.g1(), g2 = B.g2();
  const auto tk = B.angular().t(k_);
  const auto v = B.v(k_);
  const double rot = jj_ - 2.0 * k_ * k_;
  auto at = [&](int i, int j, int a) { return (static_cast<std::size_t>(i) * nr2 + j) * n + a; };
  for (int i = 0; i < nr1; ++i)
    for (int j = 0; j < nr2; ++j)
      for (int a = 0; a < n; ++a) {
        double s = 0.0;
        for (int ip = 0; ip < nr1; ++ip) s = s + t1[i + static_cast<std::size_t>(nr1) * ip] * in[at(ip, j, a)];
        for (int jp = 0; jp < nr2; ++jp) s = s + t2[j + static_cast<std::size_t>(nr2) * jp] * in[at(i, jp, a)];
        double c = 0.0;
        for (int ap = 0; ap < n; ++ap) c = c + tk[a + static_cast<std::size_t>(n) * ap] * in[at(i, j, ap)];
        const double d = v[at(i, j, a)] + g2[j] * rot;
        out[at(i, j, a)] = (s + (g1[i] + g2[j]) * c) + d * in[at(i, j, a)];
      }
}

// A block count of 1 drops the coupling terms: nr1 = nr2 = 26 and n = 30 give 104 + 60 + 4 = 168
// flops per point.
double ProjectionHamiltonian::flops() const { return rotational_flops(basis_.nr1(), basis_.nr2(), basis_.n(), 1); }

}  // namespace wexla::rovib
