#pragma once
// The widest vector of doubles the build targets (AVX-512: 8 lanes, AVX: 4,
// otherwise 2), as a GCC vector type: lane-wise IEEE operations, each lane
// rounded exactly as the scalar operation would be.
namespace wexla::rovib::simd {

#if defined(__AVX512F__)
inline constexpr int kLanes = 8;
#elif defined(__AVX__)
inline constexpr int kLanes = 4;
#else
inline constexpr int kLanes = 2;
#endif

using Vec = double __attribute__((vector_size(kLanes * sizeof(double))));

// Vectors move to and from arrays of double by memcpy (one vector load or
// store; no type punning).
inline Vec load(const double* from) {
  Vec v;
  __builtin_memcpy(&v, from, sizeof v);
  return v;
}
inline void store(double* to, Vec v) { __builtin_memcpy(to, &v, sizeof v); }

}  // namespace wexla::rovib::simd
