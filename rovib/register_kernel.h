#pragma once
// The register-blocked contraction shared by the Hamiltonian actions: R
// outputs that share every loaded row of a matrix, each lane of a vector an
// independent output, every sum in ascending order of its index.
//
//   block_sum<R, C, accumulate>(n, coef, coef_stride, rows, row_stride, out):
//     for r < R and v < C (vector v of a row starts at v * kLanes doubles)
//       out[r][v] = start + sum_{s = 0..n-1} coef[r][s * coef_stride] * rows[s * row_stride + v],
//     start = 0.0, or the value out[r][v] holds on entry when `accumulate`
//     (a sum continued from an earlier call: storing and reloading a double is
//     exact, so a sum split over calls is the same bits as one loop).
// Each term is one product and one addition (no fused multiply-add), so every
// lane is bit for bit the scalar loop s = s + coef * row.
//
// Register budget (32 vector registers with AVX-512, 16 otherwise): up to
// kRows outputs, up to kChunk vectors each, at most kAccumulators accumulators;
// rows_for(width) outputs per block for a chunk of `width` vectors. kernels(
// accumulate)[R - 1][C - 1] is block_sum<R, C, accumulate>.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "rovib/simd.h"

namespace wexla::rovib::kernel {

using simd::kLanes;
using simd::Vec;

inline constexpr int kRows = simd::kLanes == 8 ? 8 : 4;
inline constexpr int kChunk = simd::kLanes == 8 ? 4 : 3;
inline constexpr int kAccumulators = simd::kLanes == 8 ? 24 : 12;

constexpr int rows_for(int width) { return std::min(kRows, kAccumulators / width); }

template <int R, int C, bool accumulate>
void block_sum(int n, const double* const* coef, std::ptrdiff_t coef_stride, const double* rows,
               std::ptrdiff_t row_stride, double* const* out) {
  Vec acc[R][C];
  for (int r = 0; r < R; ++r)
    for (int v = 0; v < C; ++v) acc[r][v] = accumulate ? simd::load(out[r] + v * kLanes) : Vec{};
  for (int s = 0; s < n; ++s) {
    const double* row = rows + s * row_stride;
    Vec x[C];
    for (int v = 0; v < C; ++v) {
      x[v] = simd::load(row + v * kLanes);
#if defined(__x86_64__)
      asm("" : "+v"(x[v]));  // one load per vector, kept in a register for all R outputs
#endif
    }
    for (int r = 0; r < R; ++r) {
      const double c = coef[r][s * coef_stride];
      for (int v = 0; v < C; ++v) acc[r][v] = acc[r][v] + c * x[v];
    }
  }
  for (int r = 0; r < R; ++r)
    for (int v = 0; v < C; ++v) simd::store(out[r] + v * kLanes, acc[r][v]);
}

using BlockSum = void (*)(int, const double* const*, std::ptrdiff_t, const double*, std::ptrdiff_t, double* const*);
using KernelTable = std::array<std::array<BlockSum, kChunk>, kRows>;

namespace detail {
template <bool accumulate, int R, int... C>
constexpr std::array<BlockSum, sizeof...(C)> row_of_kernels(std::integer_sequence<int, C...>) {
  return {&block_sum<R, C + 1, accumulate>...};
}
template <bool accumulate, int... R>
constexpr KernelTable kernel_table(std::integer_sequence<int, R...>) {
  return {row_of_kernels<accumulate, R + 1>(std::make_integer_sequence<int, kChunk>{})...};
}
inline constexpr KernelTable kFresh = kernel_table<false>(std::make_integer_sequence<int, kRows>{});
inline constexpr KernelTable kContinued = kernel_table<true>(std::make_integer_sequence<int, kRows>{});
}  // namespace detail

constexpr const KernelTable& kernels(bool accumulate) { return accumulate ? detail::kContinued : detail::kFresh; }

// Register blocks of an index of nv vectors: (first vector, vectors), balanced
// chunks of at most kChunk vectors (5 -> 3 + 2, not 4 + 1).
inline std::vector<std::pair<int, int>> chunks(int nv) {
  std::vector<std::pair<int, int>> out;
  const int count = (nv + kChunk - 1) / kChunk;
  for (int q = 0, start = 0; q < count; ++q) {
    const int width = (nv - start) / (count - q) + ((nv - start) % (count - q) != 0 ? 1 : 0);
    out.emplace_back(start, width);
    start += width;
  }
  return out;
}

// Zeroed storage of n doubles whose start is aligned to 64 bytes (a cache line).
class AlignedDoubles {
public:
  void assign(std::size_t n) {
    storage_.assign(n + 8, 0.0);
    const auto address = reinterpret_cast<std::uintptr_t>(storage_.data());
    data_ = storage_.data() + ((64 - address % 64) % 64) / sizeof(double);
  }
  double* data() { return data_; }
  const double* data() const { return data_; }
  double& operator[](std::size_t i) { return data_[i]; }
  double operator[](std::size_t i) const { return data_[i]; }
  // Bytes held, the alignment slack included.
  std::size_t bytes() const { return storage_.size() * sizeof(double); }

private:
  std::vector<double> storage_;
  double* data_ = nullptr;
};

}  // namespace wexla::rovib::kernel
