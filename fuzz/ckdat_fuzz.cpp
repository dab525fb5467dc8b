// Fuzz target: arbitrary bytes as "ck.dat", loaded the way wexla-2 loads it
// (CoefficientReader, then load_coefficients into arrays of 131072 rows), and,
// when the load succeeds, the eigen step rst1nx on what was loaded.
//
// Input layout: the first 4 bytes (little-endian, zero-padded when shorter) are
// kl, the number of records asked for; the rest is the content of the file.
// Expected outcomes: a complete load, STOP " not enough data" at a clean end of
// the file, or an I/O error (status 2) naming the file and the record. A crash,
// a sanitizer report, a leak, a hang, or an outcome or stored value that
// disagrees with an independent walk of the framing is a finding: the target
// aborts. The arrays are separate heap blocks so that a store past any of them
// is caught.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "coefficients/reader.h"
#include "coefficients/record.h"
#include "common/col_major.h"
#include "common/fatal.h"
#include "memory_file.h"
#include "wexla-2/load_coefficients.h"
#include "wexla-2/rst1nx.h"

namespace {

using wexla::LanczosRecord;

constexpr std::int64_t kRows = 131072;
constexpr double kSentinel = -12345.678;

std::int64_t le32(const std::uint8_t* p) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                                   static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24);
}

enum class End { complete, not_enough_data, io_error };

struct Walk {
  End end = End::complete;
  std::vector<LanczosRecord> stored;  // records stored before the end, in order
};

// The rules of the file and of the load, written independently: framing (an
// opening length word of at least 28, that many payload bytes, an equal closing
// word) and the kl records holding each step 1..kl exactly once.
Walk walk(const std::uint8_t* p, std::size_t size, std::int64_t kl) {
  Walk w;
  std::size_t at = 0;
  for (std::int64_t i = 0; i < kl; ++i) {
    const std::size_t left = size - at;
    if (left == 0) {
      w.end = End::not_enough_data;
      return w;
    }
    if (left < 4) break;
    const std::int64_t len = le32(p + at);
    if (len < 28 || static_cast<std::uint64_t>(left) < static_cast<std::uint64_t>(len) + 8) break;
    if (le32(p + at + 4 + static_cast<std::size_t>(len)) != len) break;
    const LanczosRecord r = wexla::decode_payload(reinterpret_cast<const std::byte*>(p + at + 4));
    w.stored.push_back(r);
    at += static_cast<std::size_t>(len) + 8;
  }
  if (static_cast<std::int64_t>(w.stored.size()) < kl) {
    w.end = End::io_error;
    return w;
  }
  // kl records: they must hold each step 1..kl once.
  std::map<std::int64_t, int> times;
  for (const LanczosRecord& r : w.stored) ++times[r.k];
  bool once = true;
  for (std::int64_t k = 1; k <= kl && once; ++k) once = times.count(k) == 1;
  if (kl >= 1 && (!once || static_cast<std::int64_t>(times.size()) != kl)) w.end = End::io_error;
  return w;
}

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

[[noreturn]] void finding(const char* what) {
  std::fprintf(stderr, "ckdat_fuzz: %s\n", what);
  std::abort();
}

struct Arrays {
  std::vector<double> diag = std::vector<double>(kRows, kSentinel);
  std::vector<double> subdiag = std::vector<double>(kRows, kSentinel);
  std::vector<double> z = std::vector<double>(3 * kRows, kSentinel);
  std::vector<std::int32_t> record_of = std::vector<std::int32_t>(kRows, 0);
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static wexla::fuzz::MemoryFile file;
  static Arrays arrays;
  std::uint8_t head[4] = {0, 0, 0, 0};
  const std::size_t nhead = size < 4 ? size : 4;
  std::memcpy(head, data, nhead);
  const std::int64_t kl = le32(head);
  const std::uint8_t* body = data + nhead;
  const std::size_t nbody = size - nhead;
  file.set(body, nbody);
  const Walk expected = walk(body, nbody, kl);

  std::span<double> diag(arrays.diag);
  std::span<double> subdiag(arrays.subdiag);
  const wexla::ColMajorView<double> z(std::span<double>(arrays.z), static_cast<int>(kRows));

  End got = End::complete;
  try {
    wexla::CoefficientReader reader(file.name());
    wexla::load_coefficients(reader, static_cast<std::int32_t>(kl), diag, subdiag, z, arrays.record_of);
  } catch (const wexla::Fatal& f) {
    if (f.status() == wexla::kStopStatus) {
      if (f.line() != "STOP  not enough data") finding("unexpected STOP message");
      got = End::not_enough_data;
    } else {
      if (f.status() != wexla::kIoStatus) finding("failure with a status other than 1 or 2");
      if (f.line().rfind(file.name() + ": record ", 0) != 0 && f.line().rfind(file.name() + ": the first ", 0) != 0) {
        finding("message names neither a record nor the steps of the file");
      }
      got = End::io_error;
    }
  }
  if (got != expected.end) finding("outcome differs from the independent walk");

  // Records of steps 1..kl are stored where their k says, the later one winning
  // (a complete load holds each step once); every other record nowhere.
  std::map<std::int64_t, LanczosRecord> last;
  for (const LanczosRecord& r : expected.stored) {
    if (r.k >= 1 && r.k <= kl && r.k <= kRows) last[r.k] = r;
  }
  for (const auto& [k, r] : last) {
    if (!same_bits(diag[k - 1], r.alpha) || !same_bits(z(static_cast<int>(k), 3), r.sk)) {
      finding("alpha or sk not at the position of its step number");
    }
    if (k < kRows && !same_bits(subdiag[k], r.beta)) finding("beta not at the position after its step number");
  }

  // The eigen step on what was loaded, as wexla-2 runs it; only rows 1..kl are
  // touched (kl is at most the number of records, so it stays small).
  std::int64_t touched = 0;
  if (got == End::complete && kl >= 1) {
    touched = kl;
    const int ierr = wexla::rst1nx(static_cast<int>(kRows), static_cast<int>(kl), diag, subdiag, 1, 1, z);
    if (ierr != 0) finding("rst1nx returned a non-zero ierr for an order within capacity");
    for (std::int64_t i = 1; i < kl; ++i) {
      if (diag[i - 1] > diag[i]) finding("eigenvalues not ascending");
    }
  }

  // Back to the sentinel, then nothing else may differ from it.
  for (const auto& [k, r] : last) {
    diag[k - 1] = kSentinel;
    if (k < kRows) subdiag[k] = kSentinel;
    z(static_cast<int>(k), 3) = kSentinel;
  }
  for (std::int64_t i = 1; i <= touched + 1 && i <= kRows; ++i) {
    diag[i - 1] = subdiag[i - 1] = kSentinel;
    for (int c = 1; c <= 3; ++c) z(static_cast<int>(i), c) = kSentinel;
  }
  static const std::vector<double> pristine(3 * kRows, kSentinel);
  const std::size_t bytes = static_cast<std::size_t>(kRows) * sizeof(double);
  if (std::memcmp(arrays.diag.data(), pristine.data(), bytes) != 0 ||
      std::memcmp(arrays.subdiag.data(), pristine.data(), bytes) != 0 ||
      std::memcmp(arrays.z.data(), pristine.data(), 3 * bytes) != 0) {
    finding("a store outside the positions the records name");
  }
  return 0;
}
