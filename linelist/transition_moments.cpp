#include "linelist/transition_moments.h"

#include <algorithm>
#include <cassert>

#include "rovib/register_kernel.h"

namespace wexla::linelist {

namespace {

namespace kernel = rovib::kernel;

// A panel: the states of one register block's lanes.
constexpr int kPanel = kernel::kChunk * kernel::kLanes;
// Outputs (matrix rows or states) per register block.
constexpr int kRows = kernel::rows_for(kernel::kChunk);
// Rows I per chunk, about: whole (k, g) groups of n.
constexpr int kChunkRows = 256;
// Pieces of a team run per thread: enough to even out the threads' shares.
constexpr int kPiecesPerThread = 32;
// Work of a piece of the first run: three packed inputs and three sums.
constexpr int kWorkPerPoint = 6;

struct Geometry {
  int n, G;
  std::size_t dim_a, dim_b;
};

Geometry geometry(const VibrationalDipole& dipole, const BlockStates& a, const BlockStates& b) {
  const int n = dipole.n(), G = dipole.nr1() * dipole.nr2();
  const std::size_t dim_a = static_cast<std::size_t>(a.block.blocks()) * G * n;
  const std::size_t dim_b = static_cast<std::size_t>(b.block.blocks()) * G * n;
  assert(a.block.J <= dipole.kmax() && b.block.J <= dipole.kmax());
  assert(std::all_of(a.vectors.begin(), a.vectors.end(), [&](auto v) { return v.size() == dim_a; }));
  assert(std::all_of(b.vectors.begin(), b.vectors.end(), [&](auto v) { return v.size() == dim_b; }));
  return {n, G, dim_a, dim_b};
}

// Offset of group (k, g) of a block in its vectors.
std::size_t group_offset(const BlockId& block, const Geometry& s, int k, int g) {
  return (static_cast<std::size_t>(k - block.kmin) * s.G + g) * s.n;
}

// The factors of row block k of a and which terms b has: z, d (from k - 1), u (from k + 1).
struct RowTerms {
  bool z, d, u;
  double A, down, up;
};
RowTerms row_terms(const RotationalFactors& f, int k) {
  return {f.b.has(k), f.b.has(k - 1), f.b.has(k + 1), f.A[k], f.down[k], f.up[k]};
}

// out[p] for the points p of one group: the sum over q of coef(p, q) in(q),
// coef(p, q) at matrix[p row + q column], in: packed rows of kPanel lanes.
void contract(int n, const double* matrix, std::ptrdiff_t row, std::ptrdiff_t column, const double* in, double* out) {
  for (int p0 = 0; p0 < n; p0 += kRows) {
    const int r = std::min(kRows, n - p0);
    const double* coef[kRows];
    double* to[kRows];
    for (int i = 0; i < r; ++i) {
      coef[i] = matrix + (p0 + i) * row;
      to[i] = out + static_cast<std::ptrdiff_t>(p0 + i) * kPanel;
    }
    kernel::kernels(false)[r - 1][kernel::kChunk - 1](n, coef, column, in, kPanel, to);
  }
}

}  // namespace

void TransitionMoments::compute(const RotationalFactors& f, const BlockStates& a, const BlockStates& b,
                                std::span<double> T, parallel::ThreadTeam& team) {
  const Geometry s = geometry(dipole_, a, b);
  assert(T.size() == static_cast<std::size_t>(a.count()) * b.count());
  if (a.count() == 0 || b.count() == 0) return;
  const int n = s.n;
  const int panels = (b.count() + kPanel - 1) / kPanel;
  const std::size_t width = static_cast<std::size_t>(panels) * kPanel;
  const int groups = a.block.blocks() * s.G;
  const int per_chunk = std::max(1, kChunkRows / n);
  const std::size_t chunk_rows = static_cast<std::size_t>(per_chunk) * n;
  const int state_blocks = (a.count() + kRows - 1) / kRows;
  // The pieces of a run: about kPiecesPerThread per thread, each a range of
  // panels of one group (first run) or of one block of states (second run).
  const int wanted = kPiecesPerThread * team.size();
  // Panels per range when `per` pieces share a run: the panels cut into about
  // wanted / per ranges.
  auto range_width = [&](int per) {
    const int ranges = std::clamp(wanted / per, 1, panels);
    return (panels + ranges - 1) / ranges;
  };
  const int panels_1 = range_width(per_chunk), ranges_1 = (panels + panels_1 - 1) / panels_1;
  const int panels_2 = range_width(state_blocks), ranges_2 = (panels + panels_2 - 1) / panels_2;
  assert(static_cast<long>(ranges_1) * per_chunk < 65536 && static_cast<long>(ranges_2) * state_blocks < 65536);

  t_.resize(static_cast<std::size_t>(a.count()) * width);
  y_.resize(panels * chunk_rows * kPanel);
  work_.resize(static_cast<std::size_t>(ranges_1) * per_chunk * kWorkPerPoint * n * kPanel);

  for (int first = 0; first < groups; first += per_chunk) {
    const int count = std::min(per_chunk, groups - first);

    // Y of the chunk: panels [p_begin, p_end) of states t on group `first + h`.
    auto y_piece = [&](int piece) {
      const int range = piece / count, h = piece % count;
      const int p_begin = range * panels_1, p_end = std::min(panels, p_begin + panels_1);
      const int k = a.block.kmin + (first + h) / s.G, g = (first + h) % s.G;
      const int i1 = g / dipole_.nr2(), i2 = g % dipole_.nr2();
      const RowTerms terms = row_terms(f, k);
      const std::size_t block = static_cast<std::size_t>(n) * kPanel;
      double* w = work_.data() + static_cast<std::size_t>(piece) * kWorkPerPoint * block;
      double *z = w + 3 * block, *d = w + 4 * block, *u = w + 5 * block;
      for (int p = p_begin; p < p_end; ++p) {
        const int t0 = p * kPanel, lanes = std::min(kPanel, b.count() - t0);
        // The inputs of block kb's group g, n rows of kPanel states (zeros past the last).
        auto pack = [&](int kb, double* to) {
          const std::size_t offset = group_offset(b.block, s, kb, g);
          for (int q = 0; q < n; ++q) {
            double* row = to + static_cast<std::ptrdiff_t>(q) * kPanel;
            for (int l = 0; l < lanes; ++l) row[l] = b.vectors[t0 + l][offset + q];
            for (int l = lanes; l < kPanel; ++l) row[l] = 0.0;
          }
        };
        if (terms.z) {
          pack(k, w);
          contract(n, dipole_.z(k, i1, i2).data(), n, 1, w, z);
        }
        if (terms.d) {
          pack(k - 1, w + block);
          contract(n, dipole_.x(k - 1, i1, i2).data(), n, 1, w + block, d);
        }
        if (terms.u) {
          pack(k + 1, w + 2 * block);
          contract(n, dipole_.x(k, i1, i2).data(), 1, n, w + 2 * block, u);
        }
        double* y = y_.data() + (p * chunk_rows + static_cast<std::size_t>(h) * n) * kPanel;
        for (std::size_t i = 0; i < block; ++i) {
          double v = 0.0;
          bool any = false;
          if (terms.z) v = terms.A * z[i], any = true;
          if (terms.d) v = any ? v + terms.down * d[i] : terms.down * d[i], any = true;
          if (terms.u) v = any ? v + terms.up * u[i] : terms.up * u[i];
          y[i] = v;
        }
      }
    };
    team.run(y_piece, ranges_1 * count);

    // T continued over the chunk's rows: a block of states s on a range of panels.
    const std::size_t row0 = static_cast<std::size_t>(first) * n;
    const int rows = count * n;
    auto t_piece = [&](int piece) {
      const int sb = piece / ranges_2, range = piece % ranges_2;
      const int p_begin = range * panels_2, p_end = std::min(panels, p_begin + panels_2);
      const int s0 = sb * kRows, r = std::min(kRows, a.count() - s0);
      const double* coef[kRows];
      double* out[kRows];
      for (int p = p_begin; p < p_end; ++p) {
        for (int i = 0; i < r; ++i) {
          coef[i] = a.vectors[s0 + i].data() + row0;
          out[i] = t_.data() + (s0 + i) * width + static_cast<std::size_t>(p) * kPanel;
        }
        kernel::kernels(first > 0)[r - 1][kernel::kChunk - 1](rows, coef, 1, y_.data() + p * chunk_rows * kPanel,
                                                              kPanel, out);
      }
    };
    team.run(t_piece, state_blocks * ranges_2);
  }
  for (int i = 0; i < a.count(); ++i)
    for (int t = 0; t < b.count(); ++t) T[static_cast<std::size_t>(i) * b.count() + t] = t_[i * width + t];
}

void TransitionMoments::compute_plain(const RotationalFactors& f, const BlockStates& a, const BlockStates& b,
                                      std::span<double> T) const {
  const Geometry s = geometry(dipole_, a, b);
  assert(T.size() == static_cast<std::size_t>(a.count()) * b.count());
  const int n = s.n, nr2 = dipole_.nr2();
  std::vector<double> Y(s.dim_a);
  for (int t = 0; t < b.count(); ++t) {
    const double* c = b.vectors[t].data();
    for (int k = a.block.kmin; k <= a.block.J; ++k) {
      const RowTerms terms = row_terms(f, k);
      for (int g = 0; g < s.G; ++g) {
        const int i = g / nr2, j = g % nr2;
        for (int p = 0; p < n; ++p) {
          double v = 0.0;
          bool any = false;
          if (terms.z) {
            const double* m = dipole_.z(k, i, j).data();
            const double* in = c + group_offset(b.block, s, k, g);
            double sum = 0.0;
            for (int q = 0; q < n; ++q) sum = sum + m[p * n + q] * in[q];
            v = terms.A * sum, any = true;
          }
          if (terms.d) {
            const double* m = dipole_.x(k - 1, i, j).data();
            const double* in = c + group_offset(b.block, s, k - 1, g);
            double sum = 0.0;
            for (int q = 0; q < n; ++q) sum = sum + m[p * n + q] * in[q];
            v = any ? v + terms.down * sum : terms.down * sum, any = true;
          }
          if (terms.u) {
            const double* m = dipole_.x(k, i, j).data();
            const double* in = c + group_offset(b.block, s, k + 1, g);
            double sum = 0.0;
            for (int q = 0; q < n; ++q) sum = sum + m[q * n + p] * in[q];
            v = any ? v + terms.up * sum : terms.up * sum;
          }
          Y[group_offset(a.block, s, k, g) + p] = v;
        }
      }
    }
    for (int i = 0; i < a.count(); ++i) {
      const double* ci = a.vectors[i].data();
      double sum = 0.0;
      for (std::size_t I = 0; I < s.dim_a; ++I) sum = sum + ci[I] * Y[I];
      T[static_cast<std::size_t>(i) * b.count() + t] = sum;
    }
  }
}

std::vector<std::span<const double>> consecutive_states(std::span<const double> values, std::size_t dim) {
  assert(dim > 0 && values.size() % dim == 0);
  std::vector<std::span<const double>> states;
  for (std::size_t at = 0; at < values.size(); at += dim) states.push_back(values.subspan(at, dim));
  return states;
}

std::size_t TransitionMoments::storage_bytes() const {
  return (t_.capacity() + y_.capacity() + work_.capacity()) * sizeof(double);
}

}  // namespace wexla::linelist
