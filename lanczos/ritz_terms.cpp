// The kernel of the Ritz vectors: panels of Lanczos vectors added to all the
// outputs in register blocks (ritz.h states the order).
#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>
#include <utility>

#include "lanczos/ritz.h"

namespace wexla::lanczos {
namespace {

// The machine's vector of doubles and the register block: kOutputs outputs x
// kVectors vectors of components in accumulators, plus the kVectors loaded
// components and one broadcast coefficient, within the vector registers (32
// with AVX-512, 16 otherwise).
#if defined(__AVX512F__)
constexpr int kWidth = 8;
constexpr int kOutputs = 6;
constexpr int kVectors = 4;
#elif defined(__AVX__)
constexpr int kWidth = 4;
constexpr int kOutputs = 4;
constexpr int kVectors = 3;
#else
constexpr int kWidth = 2;
constexpr int kOutputs = 4;
constexpr int kVectors = 3;
#endif
static_assert(kRitzTile % kWidth == 0, "a tile is whole vectors");

using Vec = double __attribute__((vector_size(kWidth * sizeof(double))));

inline Vec load(const double* from) {
  Vec v;
  __builtin_memcpy(&v, from, sizeof v);
  return v;
}
inline void store(double* to, Vec v) { __builtin_memcpy(to, &v, sizeof v); }
// x in every lane, its sign of zero kept (a broadcast; no arithmetic).
template <std::size_t... L>
inline Vec splat_lanes(double x, std::index_sequence<L...>) {
  return Vec{((void)L, x)...};
}
inline Vec splat(double x) { return splat_lanes(x, std::make_index_sequence<kWidth>{}); }
// Outputs y[0..G) at components [p, p + V kWidth): their partial sums held in
// registers over the nk vectors q[k] (coefficient c[k * ldc + g] of output g),
// each lane added in the order of k. Reads y, q and c inside those bounds only.
template <int G, int V>
void register_block(double* const* y, std::size_t p, const double* const* q, const double* c, std::size_t ldc, int nk) {
  Vec acc[G][V];
  for (int g = 0; g < G; ++g)
    for (int v = 0; v < V; ++v) acc[g][v] = load(y[g] + p + static_cast<std::size_t>(v * kWidth));
  for (int k = 0; k < nk; ++k) {
    const double* qk = q[k] + p;
    Vec x[V];
    for (int v = 0; v < V; ++v) x[v] = load(qk + v * kWidth);
    const double* ck = c + static_cast<std::size_t>(k) * ldc;
    for (int g = 0; g < G; ++g) {
      const Vec s = splat(ck[g]);
      for (int v = 0; v < V; ++v) acc[g][v] = acc[g][v] + s * x[v];
    }
  }
  for (int g = 0; g < G; ++g)
    for (int v = 0; v < V; ++v) store(y[g] + p + static_cast<std::size_t>(v * kWidth), acc[g][v]);
}

using Block = void (*)(double* const*, std::size_t, const double* const*, const double*, std::size_t, int);

template <int G, int... V>
constexpr std::array<Block, sizeof...(V)> blocks_of(std::integer_sequence<int, V...>) {
  return {&register_block<G, V + 1>...};
}

// kBlocks[G - 1][V - 1] = register_block<G, V>.
template <int... G>
constexpr std::array<std::array<Block, kVectors>, sizeof...(G)> block_table(std::integer_sequence<int, G...>) {
  return {blocks_of<G + 1>(std::make_integer_sequence<int, kVectors>{})...};
}

constexpr auto kBlocks = block_table(std::make_integer_sequence<int, kOutputs>{});

// The components [p, p1) of fewer than a vector, one by one, in the same order.
void scalar_tail(double* const* y, int outputs, std::size_t p, std::size_t p1, const double* const* q, const double* c,
                 std::size_t ldc, int nk) {
  for (; p < p1; ++p) {
    for (int g = 0; g < outputs; ++g) {
      double a = y[g][p];
      for (int k = 0; k < nk; ++k) a = a + c[static_cast<std::size_t>(k) * ldc + static_cast<std::size_t>(g)] * q[k][p];
      y[g][p] = a;
    }
  }
}

// Tile [p0, p1) of every output: the vectors a panel at a time, the outputs a
// register block at a time.
void add_tile(std::span<const std::span<double>> y, std::span<const double* const> q, std::span<const double> c,
              std::size_t p0, std::size_t p1) {
  const std::size_t outputs = y.size();
  const std::size_t vectors = q.size();
  constexpr std::size_t kStep = static_cast<std::size_t>(kVectors * kWidth);
  for (std::size_t k0 = 0; k0 < vectors; k0 += kRitzPanel) {
    const int nk = static_cast<int>(std::min<std::size_t>(kRitzPanel, vectors - k0));
    const double* const* qp = q.data() + k0;
    for (std::size_t l0 = 0; l0 < outputs; l0 += kOutputs) {
      const int g = static_cast<int>(std::min<std::size_t>(kOutputs, outputs - l0));
      double* out[kOutputs];
      for (int j = 0; j < g; ++j) out[j] = y[l0 + static_cast<std::size_t>(j)].data();
      const double* cp = c.data() + k0 * outputs + l0;
      std::size_t p = p0;
      for (; p + kStep <= p1; p += kStep) kBlocks[g - 1][kVectors - 1](out, p, qp, cp, outputs, nk);
      const int rest = static_cast<int>((p1 - p) / kWidth);
      if (rest > 0) {
        kBlocks[g - 1][rest - 1](out, p, qp, cp, outputs, nk);
        p += static_cast<std::size_t>(rest * kWidth);
      }
      scalar_tail(out, g, p, p1, qp, cp, outputs, nk);
    }
  }
}

}  // namespace

void add_ritz_terms(parallel::ThreadTeam& team, std::span<const std::span<double>> y, std::span<const double* const> q,
                    std::span<const double> c) {
  assert(c.size() == q.size() * y.size());
  if (y.empty() || q.empty()) return;
  const std::size_t n = y[0].size();
  const std::size_t tiles = (n + kRitzTile - 1) / kRitzTile;
  auto tile = [&](int t) {
    const std::size_t p0 = static_cast<std::size_t>(t) * kRitzTile;
    add_tile(y, q, c, p0, std::min(n, p0 + kRitzTile));
  };
  team.run(tile, static_cast<int>(tiles));
}

RitzPanel::RitzPanel(std::span<const std::span<double>> y, int dim)
    : y_(y), dim_(static_cast<std::size_t>(dim)), q_(static_cast<std::size_t>(kRitzPanel) * dim_),
      c_(static_cast<std::size_t>(kRitzPanel) * y.size()), writable_(static_cast<std::size_t>(kRitzPanel)),
      rows_(writable_.size()) {
  for (std::size_t b = 0; b < rows_.size(); ++b) rows_[b] = writable_[b] = q_.data() + b * dim_;
}

RitzPanel::RitzPanel(std::span<const std::span<double>> y, std::span<double* const> rows, int dim)
    : y_(y), dim_(static_cast<std::size_t>(dim)), c_(static_cast<std::size_t>(kRitzPanel) * y.size()),
      writable_(rows.begin(), rows.end()), rows_(rows.begin(), rows.end()) {
  assert(rows.size() == static_cast<std::size_t>(kRitzPanel));
}

void RitzPanel::add(parallel::ThreadTeam& team, std::span<const double> q, std::span<const double> coefficient) {
  assert(q.size() == dim_);
  std::copy(q.begin(), q.end(), next().begin());
  push(team, coefficient);
}

std::span<double> RitzPanel::next() { return {writable_[static_cast<std::size_t>(buffered_)], dim_}; }

void RitzPanel::push(parallel::ThreadTeam& team, std::span<const double> coefficient) {
  assert(coefficient.size() == y_.size());
  std::copy(coefficient.begin(), coefficient.end(),
            c_.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(buffered_) * y_.size()));
  ++buffered_;
  if (buffered_ == kRitzPanel) flush(team);
}

void RitzPanel::flush(parallel::ThreadTeam& team) {
  if (buffered_ == 0) return;
  const std::size_t b = static_cast<std::size_t>(buffered_);
  add_ritz_terms(team, y_, std::span<const double* const>(rows_.data(), b),
                 std::span<const double>(c_.data(), b * y_.size()));
  buffered_ = 0;
}

}  // namespace wexla::lanczos
