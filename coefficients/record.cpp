/*
 * Converts a Lanczos record to its 36 bytes and back by shifting single bytes, so neither the
 * host's byte order nor the unaligned doubles matter, and the doubles travel as raw bit patterns
 * without rounding.
 */
#include "coefficients/record.h"

#include <bit>

namespace wexla {
namespace {

void put32(std::byte* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::byte>((v >> (8 * i)) & 0xffu);
}
void put64(std::byte* p, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) p[i] = static_cast<std::byte>((v >> (8 * i)) & 0xffu);
}
std::uint32_t get32(const std::byte* p) {
  std::uint32_t v = 0;
  // Goes from the highest byte down, each shift making room for the next: 1C 00 0F 00 gives
  // 0x000F001C = 983068.
  for (int i = 3; i >= 0; --i) v = (v << 8) | std::to_integer<std::uint32_t>(p[i]);
  return v;
}
std::uint64_t get64(const std::byte* p) {
  std::uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | std::to_integer<std::uint64_t>(p[i]);
  return v;
}

}  // namespace

std::array<std::byte, kRecordBytes> encode(const LanczosRecord& r) {
  std::array<std::byte, kRecordBytes> out{};
  put32(&out[0], static_cast<std::uint32_t>(kPayloadLength));
  put32(&out[4], static_cast<std::uint32_t>(r.k));
  put64(&out[8], std::bit_cast<std::uint64_t>(r.alpha));
  put64(&out[16], std::bit_cast<std::uint64_t>(r.beta));
  put64(&out[24], std::bit_cast<std::uint64_t>(r.sk));
  put32(&out[32], static_cast<std::uint32_t>(kPayloadLength));
  return out;
}

// Offsets count from the payload, so each is 4 less than in encode(), which puts the opening
// length word first.
LanczosRecord decode_payload(const std::byte* payload) {
  LanczosRecord r;
  r.k = decode_int32(payload);
  r.alpha = std::bit_cast<double>(get64(payload + 4));
  r.beta = std::bit_cast<double>(get64(payload + 12));
  r.sk = std::bit_cast<double>(get64(payload + 20));
  return r;
}

// FF FF FF FF becomes -1, which the reader refuses as a length below 28.
std::int32_t decode_int32(const std::byte* p) { return static_cast<std::int32_t>(get32(p)); }

}  // namespace wexla
