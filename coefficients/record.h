#pragma once
// One Lanczos record of "ck.dat", the file that carries the coefficients from
// wexla-1 to wexla-2.
//
// On disk a record is 36 bytes, all little-endian, no padding:
//   0  int32   payload length, 28
//   4  int32   k      step number
//   8  float64 alpha  diagonal coefficient of step k, hartree
//  16  float64 beta   norm of the residual of step k (couples steps k and k+1)
//  24  float64 sk     sum of the components of the vector that entered step k
//  32  int32   payload length again, 28
// Record n (from 1) starts at byte 36 (n - 1); there is no file header.
#include <array>
#include <cstddef>
#include <cstdint>

namespace wexla {

struct LanczosRecord {
  std::int32_t k = 0;
  double alpha = 0.0;
  double beta = 0.0;
  double sk = 0.0;
};

inline constexpr std::int32_t kPayloadLength = 28;
inline constexpr std::size_t kRecordBytes = 36;

// The 36 bytes of a record, written byte by byte in little-endian order whatever
// the host's order.
std::array<std::byte, kRecordBytes> encode(const LanczosRecord& r);

// The fields at the start of a payload of at least 28 bytes.
LanczosRecord decode_payload(const std::byte* payload);

// A little-endian 32-bit signed integer (the length words and `k`).
std::int32_t decode_int32(const std::byte* p);

}  // namespace wexla
