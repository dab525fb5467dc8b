#pragma once
// The Hamiltonian of one slot in the compact layout of the recursion's fast path.
//
// A grid vector spreads its slot 0 over 8 times the storage (one value per cache
// line); the recursion, which only ever has slot 0, works on a compact copy:
// element (i, j) at (j - 1) + 72 (i - 1), the q3 index running fastest and each
// run of 70 padded to 72 so that every run starts on a 64-byte boundary. The
// padding entries are zero and stay zero.
#include <array>
#include <cstddef>
#include <span>

#include "wexla-1/work_area.h"

namespace wexla {

inline constexpr int kCompactLd = 72;
inline constexpr std::size_t kCompactSize = std::size_t{kCompactLd} * kGridPoints;  // 5040
inline constexpr std::size_t kMatrixSize = std::size_t{kGridPoints} * kGridPoints;  // 4900

constexpr std::size_t compact_index(int i, int j) {
  return static_cast<std::size_t>(j - 1) + std::size_t{kCompactLd} * static_cast<std::size_t>(i - 1);
}

struct alignas(64) CompactVector {
  std::array<double, kCompactSize> data{};
  double& operator()(int i, int j) { return data[compact_index(i, j)]; }
  double operator()(int i, int j) const { return data[compact_index(i, j)]; }

  // data(i, j) = g(l, i, j) for i, j = 1..70; the padding is left as it is.
  void gather(const GridVector& g, int l);
  // g(l, i, j) = data(i, j) for i, j = 1..70; nothing else of g changes.
  void scatter(GridVector& g, int l) const;
};

// The two 70 x 70 kinetic matrices as the kernel reads them: T1(n, m) at
// (n - 1) + 70 (m - 1) as given, T2(n, m) at (n - 1) + 72 (m - 1) with rows 71, 72
// zero.
struct alignas(64) CompactKinetic {
  std::array<double, kMatrixSize> t1{};
  std::array<double, kCompactSize> t2{};

  // Copies T1 and T2 (element (n, m) at (n - 1) + 70 (m - 1)); any values, no
  // symmetry assumed.
  void load(std::span<const double, kMatrixSize> t1_in, std::span<const double, kMatrixSize> t2_in);
};

// w = H z for one slot:
//   w(i, j) = ((v(i, j) z(i, j) + s1) + s2),
//   s1 = sum over m = 1..70 of T1(i, m) z(m, j),  s2 = sum over m of T2(j, m) z(i, m),
// each sum started at 0.0 and added in increasing m: the same bits as the plain
// loops of hphi. The outputs are computed in register blocks (4 or 8 values of j
// by 5 of i), every accumulator running m = 1..70 in order; vectors run across
// independent outputs only, with no fused multiply-add. The machine code is
// chosen at run time (kernel_best); all variants give the same bytes.
// Requires zero padding in z and v (then w's padding is zero too); overwrites w,
// which must not alias z or v. Cost: 2 x 72 x 70 x 70 multiplies and adds.
void compact_hphi(const CompactKinetic& t, const CompactVector& v, const CompactVector& z, CompactVector& w);

// The machine-code variants of compact_hphi: one source, compiled for the
// generic x86-64 instruction set, for AVX2 and for AVX-512, whatever the flags of
// the build.
enum class KernelIsa { baseline, avx2, avx512f };
// Whether this processor can run the variant.
bool kernel_supported(KernelIsa isa);
// The widest variant this processor runs, chosen once.
KernelIsa kernel_best();
// compact_hphi with a given variant, which must be supported (tests, benchmarks).
void compact_hphi(const CompactKinetic& t, const CompactVector& v, const CompactVector& z, CompactVector& w,
                  KernelIsa isa);

}  // namespace wexla
