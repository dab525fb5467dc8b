#include "rovib/vector_set.h"

#include <algorithm>
#include <cassert>
#include <vector>

#include "rovib/simd.h"

namespace wexla::rovib {

using kernel::kRows;
using kernel::rows_for;
using simd::kLanes;

namespace {

int padded(int n) { return (n + kLanes - 1) / kLanes * kLanes; }

// Output vectors of combine per piece of a team run: a piece takes a range
// of this many doubles of every output vector in its block of outputs.
constexpr int kCombineSpan = 512;

}  // namespace

VectorSet::VectorSet(int dim, int count) : dim_(dim), count_(count), ld_(padded(dim)) {
  assert(dim >= 0 && count >= 0);
  data_.assign(static_cast<std::size_t>(ld_) * count);
}

void inner_products(const VectorSet& a, const VectorSet& b, std::span<double> g, parallel::ThreadTeam& team) {
  assert(a.dim() == b.dim() && g.size() == static_cast<std::size_t>(a.count()) * b.count());
  const int na = a.count(), nb = b.count(), dim = a.dim();
  if (na == 0 || nb == 0) return;
  const int nbp = padded(nb);
  // b point by point: row x holds b_0(x) .. b_{nb-1}(x), then zero padding.
  kernel::AlignedDoubles bt;
  bt.assign(static_cast<std::size_t>(dim) * nbp);
  constexpr int kStripe = 256;
  const int stripes = (dim + kStripe - 1) / kStripe;
  auto transpose = [&](int stripe) {
    const int x0 = stripe * kStripe, x1 = std::min(dim, x0 + kStripe);
    for (int j = 0; j < nb; ++j) {
      const double* from = b.data() + static_cast<std::size_t>(j) * b.ld();
      for (int x = x0; x < x1; ++x) bt[static_cast<std::size_t>(x) * nbp + j] = from[x];
    }
  };
  team.run(transpose, stripes);

  // Pieces: a block of rows i (as many as the chunk's width allows) times one
  // chunk of vectors of j.
  struct Piece {
    int v0, width, i0, rows;
  };
  std::vector<Piece> pieces;
  for (const auto& [v0, width] : kernel::chunks(nbp / kLanes))
    for (int i0 = 0; i0 < na; i0 += rows_for(width))
      pieces.push_back({v0, width, i0, std::min(rows_for(width), na - i0)});
  kernel::AlignedDoubles out;
  out.assign(static_cast<std::size_t>(na) * nbp);
  const auto& fresh = kernel::kernels(false);
  auto piece = [&](int p) {
    const Piece& q = pieces[static_cast<std::size_t>(p)];
    const double* coef[kRows];
    double* rows_out[kRows];
    for (int r = 0; r < q.rows; ++r) {
      coef[r] = a.data() + static_cast<std::size_t>(q.i0 + r) * a.ld();
      rows_out[r] = out.data() + static_cast<std::size_t>(q.i0 + r) * nbp + q.v0 * kLanes;
    }
    fresh[q.rows - 1][q.width - 1](dim, coef, 1, bt.data() + q.v0 * kLanes, nbp, rows_out);
  };
  team.run(piece, static_cast<int>(pieces.size()));
  for (int j = 0; j < nb; ++j)
    for (int i = 0; i < na; ++i) g[i + static_cast<std::size_t>(na) * j] = out[static_cast<std::size_t>(i) * nbp + j];
}

void inner_products_plain(const VectorSet& a, const VectorSet& b, std::span<double> g) {
  assert(a.dim() == b.dim() && g.size() == static_cast<std::size_t>(a.count()) * b.count());
  for (int j = 0; j < b.count(); ++j)
    for (int i = 0; i < a.count(); ++i) {
      const auto u = a.vector(i), v = b.vector(j);
      double s = 0.0;
      for (int x = 0; x < a.dim(); ++x) s = s + u[x] * v[x];
      g[i + static_cast<std::size_t>(a.count()) * j] = s;
    }
}

void combine(const VectorSet& a, std::span<const double> c, int columns, VectorSet& y, parallel::ThreadTeam& team) {
  const int n = a.count();
  assert(c.size() == static_cast<std::size_t>(n) * columns && y.dim() == a.dim() && y.count() >= columns);
  if (columns == 0) return;
  // Pieces: a span of kCombineSpan doubles of every output of one block of
  // outputs, span-major so that a thread's consecutive pieces reuse a's rows.
  const int spans = (a.ld() + kCombineSpan - 1) / kCombineSpan;
  const int width_max = kernel::kChunk;
  const int per_block = rows_for(width_max);
  const int blocks = (columns + per_block - 1) / per_block;
  const auto& fresh = kernel::kernels(false);
  auto piece = [&](int p) {
    const int span = p / blocks, l0 = (p % blocks) * per_block;
    const int rows = std::min(per_block, columns - l0);
    const int first = span * kCombineSpan, last = std::min(a.ld(), first + kCombineSpan);
    const double* coef[kRows];
    double* rows_out[kRows];
    for (const auto& [v0, width] : kernel::chunks((last - first) / kLanes)) {
      const int x0 = first + v0 * kLanes;
      for (int r = 0; r < rows; ++r) {
        coef[r] = c.data() + static_cast<std::size_t>(l0 + r) * n;
        rows_out[r] = y.data() + static_cast<std::size_t>(l0 + r) * y.ld() + x0;
      }
      // rows_for(width) >= per_block for every width <= kChunk.
      fresh[rows - 1][width - 1](n, coef, 1, a.data() + x0, a.ld(), rows_out);
    }
  };
  team.run(piece, spans * blocks);
}

void combine_plain(const VectorSet& a, std::span<const double> c, int columns, VectorSet& y) {
  const int n = a.count();
  assert(c.size() == static_cast<std::size_t>(n) * columns && y.dim() == a.dim() && y.count() >= columns);
  for (int l = 0; l < columns; ++l) {
    const auto to = y.vector(l);
    for (int x = 0; x < a.dim(); ++x) {
      double s = 0.0;
      for (int i = 0; i < n; ++i) s = s + c[i + static_cast<std::size_t>(n) * l] * a.vector(i)[x];
      to[x] = s;
    }
  }
}

}  // namespace wexla::rovib
