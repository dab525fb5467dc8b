// Fuzz target: arbitrary bytes as "ck.dat", read the way wexla-2 reads it.
//
// Input layout: the first 4 bytes (little-endian, zero-padded when shorter) are
// kl, the number of records asked for; the rest is the content of the file.
// Expected outcomes: kl records read, a clean end of the file before kl records,
// or a Fatal naming the file (damaged framing). A crash, a sanitizer report, a
// leak, or an outcome that disagrees with an independent walk of the framing is
// a finding: the target aborts.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "coefficients/reader.h"
#include "coefficients/record.h"
#include "common/fatal.h"
#include "memory_file.h"

namespace {

using wexla::LanczosRecord;

std::int64_t le32(const std::uint8_t* p) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                                   static_cast<std::uint32_t>(p[2]) << 16 |
                                   static_cast<std::uint32_t>(p[3]) << 24);
}

enum class End { complete, clean_end, damaged };

struct Walk {
  End end = End::complete;
  std::vector<LanczosRecord> records;
};

// The framing rule, written independently of the reader: opening length word of
// at least 28, that many payload bytes, a closing word equal to the opening one.
Walk walk(const std::uint8_t* p, std::size_t size, std::int64_t kl) {
  Walk w;
  std::size_t at = 0;
  for (std::int64_t i = 0; i < kl; ++i) {
    const std::size_t left = size - at;
    if (left == 0) {
      w.end = End::clean_end;
      return w;
    }
    if (left < 4) break;
    const std::int64_t len = le32(p + at);
    if (len < 28 || static_cast<std::uint64_t>(left) < static_cast<std::uint64_t>(len) + 8) break;
    if (le32(p + at + 4 + static_cast<std::size_t>(len)) != len) break;
    w.records.push_back(wexla::decode_payload(reinterpret_cast<const std::byte*>(p + at + 4)));
    at += static_cast<std::size_t>(len) + 8;
  }
  if (static_cast<std::int64_t>(w.records.size()) < kl) w.end = End::damaged;
  return w;
}

bool same(const LanczosRecord& a, const LanczosRecord& b) {
  return a.k == b.k && std::memcmp(&a.alpha, &b.alpha, 8) == 0 && std::memcmp(&a.beta, &b.beta, 8) == 0 &&
         std::memcmp(&a.sk, &b.sk, 8) == 0;
}

[[noreturn]] void finding(const char* what) {
  std::fprintf(stderr, "ckdat_fuzz: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static wexla::fuzz::MemoryFile file;
  std::uint8_t head[4] = {0, 0, 0, 0};
  const std::size_t nhead = size < 4 ? size : 4;
  std::memcpy(head, data, nhead);
  const std::int64_t kl = le32(head);
  const std::uint8_t* body = data + nhead;
  const std::size_t nbody = size - nhead;
  file.set(body, nbody);
  const Walk expected = walk(body, nbody, kl);

  End got = End::complete;
  std::size_t count = 0;
  try {
    wexla::CoefficientReader reader(file.name());
    for (std::int64_t i = 0; i < kl; ++i) {
      const std::optional<LanczosRecord> r = reader.next();
      if (!r) {
        got = End::clean_end;
        break;
      }
      if (count >= expected.records.size() || !same(*r, expected.records[count])) {
        finding("record differs from the framing walk");
      }
      ++count;
    }
  } catch (const wexla::Fatal& f) {
    got = End::damaged;
    if (f.status() != wexla::kIoStatus) finding("damage reported with a status other than 2");
    if (f.line().rfind(file.name() + ": record ", 0) != 0) finding("damage message does not name file and record");
  }
  if (got != expected.end) finding("outcome differs from the framing walk");
  if (got != End::damaged && count != expected.records.size()) finding("record count differs");
  return 0;
}
