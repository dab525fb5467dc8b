/*
 * Copies grid slots and kinetic matrices into the compact layout and applies the Hamiltonian there
 * in register blocks. A caller loads the matrices, gathers potential and input vector, runs
 * compact_hphi and scatters the result. compact_hphi hands raw pointers to one of three kernels
 * generated from one macro body, by default the one chosen from the processor's features. Each
 * kernel passes over w twice: the first pass writes potential term plus q1 sum, the second adds
 * the q3 sum, and that order fixes the rounding.
 */
#include "wexla-1/compact_hamiltonian.h"

#include <algorithm>
#include <cstring>

namespace wexla {

// Writes the 70 x 70 grid elements only, so zero padding rests on the initializer of data and on
// nobody writing there since. Element (2, 1) lands at 0 + 72 * 1 = 72; entries 70 and 71 just
// before it are the padding of the first run.
void CompactVector::gather(const GridVector& g, int l) {
  for (int i = 1; i <= kGridPoints; ++i) {
    for (int j = 1; j <= kGridPoints; ++j) (*this)(i, j) = g[grid_index(l, i, j)];
  }
}

// Padding has no counterpart in g and is dropped here.
void CompactVector::scatter(GridVector& g, int l) const {
  for (int i = 1; i <= kGridPoints; ++i) {
    for (int j = 1; j <= kGridPoints; ++j) g[grid_index(l, i, j)] = (*this)(i, j);
  }
}

// T1 keeps its 70 spacing because the kernel reads it one element at a time, as broadcast factors.
// T2 is read as whole vectors down its columns, so it needs the padded 72 spacing of the vectors.
void CompactKinetic::load(std::span<const double, kMatrixSize> t1_in, std::span<const double, kMatrixSize> t2_in) {
  std::copy(t1_in.begin(), t1_in.end(), t1.begin());
  // Clears rows 71 and 72 as well, which the loop below never reaches. The q3 pass multiplies
  // those rows into the padding of w, so anything but zero there would leak into it.
  t2.fill(0.0);
  for (int m = 0; m < kGridPoints; ++m) {
    // Only the column spacing changes: the first element of the second column (n = 0, m = 1) moves
    // from 70 to 72.
    for (int n = 0; n < kGridPoints; ++n) t2[n + kCompactLd * m] = t2_in[n + kGridPoints * m];
  }
}

namespace {

// Vectors of 2, 4 and 8 doubles: one register each of SSE2, AVX2 and AVX-512.
typedef double v2 __attribute__((vector_size(16)));
// The kernel body derives its lane count from the size of the type, here 32 / 8 = 4, and with two
// such vectors a block covers 8 rows.
typedef double v4 __attribute__((vector_size(32)));
typedef double v8 __attribute__((vector_size(64)));

// A block holds five columns of w at once, so each loaded lane vector serves five outputs before
// the next m. With 8-row blocks, 72 / 8 = 9 row blocks by 14 column blocks cover w, 40 outputs
// apiece.
constexpr int kCols = 5;                         // i per block
constexpr int kColBlocks = kGridPoints / kCols;  // 14
// The kernels have no remainder loop, so a block width that does not divide 70 would leave columns
// of w unwritten. The rows have a matching assertion against 72 inside the body.
static_assert(kColBlocks * kCols == kGridPoints);

// memcpy moves one whole vector, its size taken from the variable, and asks nothing of the
// pointer's alignment or type.
#define WEXLA_LOAD(dst, p) std::memcpy(&(dst), (p), sizeof(dst))
#define WEXLA_STORE(p, src) std::memcpy((p), &(src), sizeof(src))

// One register block: acc(r, c) for ROWS rows r (q3 index j) in NV vectors of
// type V and kCols columns c (q1 index i), m = 0..69 in order, acc = acc + lane *
// broadcast. The q1 term takes the lanes from column m of z and broadcasts
// T1(i, m); the q3 term takes the lanes from column m of T2 and broadcasts
// z(i, m). The body is a macro so that each variant compiles all of it for its own
// instruction set.
#define WEXLA_KERNEL_BODY(V, NV)                                                                  \
  constexpr int lanes = static_cast<int>(sizeof(V) / sizeof(double));                             \
  constexpr int rows = lanes * (NV);                                                              \
  static_assert(kCompactLd % rows == 0);                                                          \
  for (int cb = 0; cb < kColBlocks; ++cb) {                                                       \
    const int c0 = cb * kCols;                                                                    \
    for (int r0 = 0; r0 < kCompactLd; r0 += rows) {                                               \
      V acc[NV][kCols] = {};                                                                      \
      for (int m = 0; m < kGridPoints; ++m) {                                                     \
        V lane[NV];                                                                               \
        for (int q = 0; q < (NV); ++q) WEXLA_LOAD(lane[q], zp + r0 + lanes * q + kCompactLd * m); \
        const double* b = t1 + c0 + kGridPoints * m;                                              \
        for (int c = 0; c < kCols; ++c) {                                                         \
          const double s = b[c];                                                                  \
          for (int q = 0; q < (NV); ++q) acc[q][c] = acc[q][c] + lane[q] * s;                     \
        }                                                                                         \
      }                                                                                           \
      for (int c = 0; c < kCols; ++c) {                                                           \
        for (int q = 0; q < (NV); ++q) {                                                          \
          const int at = r0 + lanes * q + kCompactLd * (c0 + c);                                  \
          V pv, pz;                                                                               \
          WEXLA_LOAD(pv, vp + at);                                                                \
          WEXLA_LOAD(pz, zp + at);                                                                \
          const V out = pv * pz + acc[q][c];                                                      \
          WEXLA_STORE(wp + at, out);                                                              \
        }                                                                                         \
      }                                                                                           \
    }                                                                                             \
  }                                                                                               \
  for (int cb = 0; cb < kColBlocks; ++cb) {                                                       \
    const int c0 = cb * kCols;                                                                    \
    for (int r0 = 0; r0 < kCompactLd; r0 += rows) {                                               \
      V acc[NV][kCols] = {};                                                                      \
      for (int m = 0; m < kGridPoints; ++m) {                                                     \
        V lane[NV];                                                                               \
        for (int q = 0; q < (NV); ++q) WEXLA_LOAD(lane[q], t2 + r0 + lanes * q + kCompactLd * m); \
        const double* b = zp + m + kCompactLd * c0;                                               \
        for (int c = 0; c < kCols; ++c) {                                                         \
          const double s = b[kCompactLd * c];                                                     \
          for (int q = 0; q < (NV); ++q) acc[q][c] = acc[q][c] + lane[q] * s;                     \
        }                                                                                         \
      }                                                                                           \
      for (int c = 0; c < kCols; ++c) {                                                           \
        for (int q = 0; q < (NV); ++q) {                                                          \
          const int at = r0 + lanes * q + kCompactLd * (c0 + c);                                  \
          V pw;                                                                                   \
          WEXLA_LOAD(pw, wp + at);                                                                \
          const V out = pw + acc[q][c];                                                           \
          WEXLA_STORE(wp + at, out);                                                              \
        }                                                                                         \
      }                                                                                           \
    }                                                                                             \
  }

// Potential plus q1 kinetic sum into w, then plus the q3 kinetic sum.
#define WEXLA_KERNEL(name, isa, V, NV)                                                                           \
  __attribute__((target(isa))) void name(const double* t1, const double* t2, const double* vp, const double* zp, \
                                         double* wp) {                                                           \
    WEXLA_KERNEL_BODY(V, NV)                                                                                     \
  }

// Blocks of 4 x 5 (SSE2), 8 x 5 (AVX2) and 8 x 5 (AVX-512): ten accumulator
// registers with AVX2, five with AVX-512.
WEXLA_KERNEL(kernel_baseline, "arch=x86-64", v2, 2)
WEXLA_KERNEL(kernel_avx2, "avx2", v4, 2)
WEXLA_KERNEL(kernel_avx512f, "avx512f", v8, 1)

#undef WEXLA_KERNEL
#undef WEXLA_KERNEL_BODY

KernelIsa choose() {
  // Sets up the feature data that the queries below read. This matters if the first call comes
  // from a static initializer, before the runtime has done it; repeating it is harmless.
  __builtin_cpu_init();
  // Widest first: a processor with AVX-512F also has AVX2, so the reverse order would never pick
  // the wider kernel.
  if (__builtin_cpu_supports("avx512f")) return KernelIsa::avx512f;
  if (__builtin_cpu_supports("avx2")) return KernelIsa::avx2;
  return KernelIsa::baseline;
}

}  // namespace

// Asks about one given variant, whereas choose settles on the widest. The baseline needs no query
// because its instruction set is the x86-64 minimum.
bool kernel_supported(KernelIsa isa) {
  __builtin_cpu_init();
  switch (isa) {
    case KernelIsa::baseline: return true;
    case KernelIsa::avx2: return __builtin_cpu_supports("avx2");
    case KernelIsa::avx512f: return __builtin_cpu_supports("avx512f");
  }
  // Reached only by a value outside the enumerators, which counts as not supported.
  return false;
}

KernelIsa kernel_best() {
  // A function-local static, so the processor is queried on the first call alone and concurrent
  // first calls are serialized by the language.
  static const KernelIsa best = choose();
  return best;
}

// Does not check isa: running an unsupported variant would hit an illegal instruction, so callers
// ask kernel_supported first. w must be separate from z because the first pass stores blocks of w
// while later blocks, and the entire q3 pass, still read z.
void compact_hphi(const CompactKinetic& t, const CompactVector& v, const CompactVector& z, CompactVector& w,
                  KernelIsa isa) {
  // The order matches the kernel parameters: T1, T2, potential, input vector.
  const double* args[] = {t.t1.data(), t.t2.data(), v.data.data(), z.data.data()};
  double* out = w.data.data();
  // Without a default case, a value outside the enumerators leaves w unchanged.
  switch (isa) {
    case KernelIsa::baseline: kernel_baseline(args[0], args[1], args[2], args[3], out); return;
    case KernelIsa::avx2: kernel_avx2(args[0], args[1], args[2], args[3], out); return;
    case KernelIsa::avx512f: kernel_avx512f(args[0], args[1], args[2], args[3], out); return;
  }
}

// The form used by the recursion and by hphi; kernel_best guarantees a variant that can run here.
void compact_hphi(const CompactKinetic& t, const CompactVector& v, const CompactVector& z, CompactVector& w) {
  compact_hphi(t, v, z, w, kernel_best());
}

#undef WEXLA_LOAD
#undef WEXLA_STORE

}  // namespace wexla
