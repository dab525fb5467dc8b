#pragma once
// Reading side of "ck.dat": records in file order, each checked for its framing.
//
// A record is accepted when its opening length word is at least 28, the file
// holds that many payload bytes and the closing length word equals the opening
// one; payload bytes beyond the first 28 are skipped. A length word that the
// rest of a regular file cannot hold is refused without reading on; from a
// stream (a device, a FIFO) no payload longer than 1 MiB is read. Anything else ends the
// program through io_error naming the file, the record number (from 1), the byte
// offset of the record and what was found:
//   "ck.dat: record 3 at byte 72: length word 1000000, expected 28 (file ends at byte 90)"
// A clean end of the file (no byte of a further record) is not an error: next()
// returns no record and the caller decides (wexla-2 stops with " not enough data").
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "coefficients/record.h"

namespace wexla {

inline constexpr std::int32_t kLongestPayload = 1 << 20;  // read from a stream at most

class CoefficientReader {
public:
  enum class IfMissing { create_empty, refuse };
  // Opens `name` for reading. By default a missing file is created empty first,
  // so that it reads as a file with no records (wexla-2's behaviour); with
  // IfMissing::refuse a missing file is an io_error, for readers that must never
  // write. Any other failure to open is an io_error.
  explicit CoefficientReader(std::string name, IfMissing if_missing = IfMissing::create_empty);
  ~CoefficientReader();
  CoefficientReader(const CoefficientReader&) = delete;
  CoefficientReader& operator=(const CoefficientReader&) = delete;

  // The next record, or nothing at a clean end of the file.
  std::optional<LanczosRecord> next();
  // Number of records returned so far.
  std::int64_t records_read() const { return count_; }
  const std::string& name() const { return name_; }

private:
  [[noreturn]] void damaged(std::int64_t record_start, const std::string& what) const;
  std::size_t read_some(void* buf, std::size_t n);
  std::string name_;
  std::FILE* file_ = nullptr;
  std::int64_t count_ = 0;
  std::int64_t offset_ = 0;  // bytes consumed so far
  std::int64_t size_ = -1;   // size of a regular file; -1 for a stream
};

}  // namespace wexla
