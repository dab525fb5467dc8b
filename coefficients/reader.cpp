#include "coefficients/reader.h"

#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "common/fatal.h"
#include "common/output_file.h"

namespace wexla {

CoefficientReader::CoefficientReader(std::string name, IfMissing if_missing) : name_(std::move(name)) {
  file_ = std::fopen(name_.c_str(), "rb");
  if (file_ == nullptr && errno == ENOENT && if_missing == IfMissing::create_empty) {
    touch_file(name_);
    file_ = std::fopen(name_.c_str(), "rb");
  }
  if (file_ == nullptr) io_error(name_, std::string("cannot open for reading: ") + std::strerror(errno));
  struct stat st {};
  if (::fstat(::fileno(file_), &st) == 0 && S_ISREG(st.st_mode)) size_ = st.st_size;
}

CoefficientReader::~CoefficientReader() {
  if (file_ != nullptr) std::fclose(file_);
}

std::size_t CoefficientReader::read_some(void* buf, std::size_t n) {
  const std::size_t got = std::fread(buf, 1, n, file_);
  offset_ += static_cast<std::int64_t>(got);
  if (got < n && std::ferror(file_)) {
    io_error(name_, "record " + std::to_string(count_ + 1) + ": cannot read: " + std::strerror(errno));
  }
  return got;
}

void CoefficientReader::damaged(std::int64_t record_start, const std::string& what) const {
  io_error(name_, "record " + std::to_string(count_ + 1) + " at byte " + std::to_string(record_start) + ": " + what);
}

std::optional<LanczosRecord> CoefficientReader::next() {
  const std::int64_t start = offset_;
  std::array<std::byte, 4> word{};
  const std::size_t got = read_some(word.data(), 4);
  if (got == 0) return std::nullopt;
  if (got < 4) damaged(start, "file ends inside the length word (at byte " + std::to_string(offset_) + ")");
  const std::int32_t length = decode_int32(word.data());
  if (length < kPayloadLength) {
    damaged(start, "length word " + std::to_string(length) + ", expected 28 (payload shorter than 28 bytes)");
  }
  // A length word that the rest of a regular file cannot hold is named without
  // reading on; a stream (a device, a FIFO) is not read further than the
  // longest payload a record could have.
  if (length > kPayloadLength) {
    if (size_ >= 0 && offset_ + length > size_) {
      damaged(start, "length word " + std::to_string(length) + ", expected 28 (file ends at byte " +
                         std::to_string(size_) + ")");
    }
    if (size_ < 0 && length > kLongestPayload) {
      damaged(start, "length word " + std::to_string(length) + ", expected 28 (longer than any record: " + name_ +
                         " is not a regular file and is not read further)");
    }
  }
  // A file that ends inside the payload is cut short; when the length word is not
  // 28 as well, the word itself is the likelier damage and is named first.
  const auto cut_short = [&] {
    const std::string at = "file ends at byte " + std::to_string(offset_);
    damaged(start, length == kPayloadLength ? at + ", inside the payload (the file is cut inside this record)"
                                            : "length word " + std::to_string(length) + ", expected 28 (" + at + ")");
  };
  std::array<std::byte, kPayloadLength> payload{};
  if (read_some(payload.data(), payload.size()) < payload.size()) cut_short();
  // Skip payload bytes beyond the fields, reading so that a pipe works as a file.
  for (std::int64_t rest = length - kPayloadLength; rest > 0;) {
    std::array<std::byte, 4096> skip;
    const std::size_t want = rest < 4096 ? static_cast<std::size_t>(rest) : skip.size();
    const std::size_t n = read_some(skip.data(), want);
    if (n < want) cut_short();
    rest -= static_cast<std::int64_t>(n);
  }
  if (read_some(word.data(), 4) < 4) {
    damaged(start, "file ends inside the closing length word (at byte " + std::to_string(offset_) + ")");
  }
  const std::int32_t closing = decode_int32(word.data());
  if (closing != length) {
    damaged(start,
            "closing length word " + std::to_string(closing) + " does not match the opening " + std::to_string(length));
  }
  ++count_;
  return decode_payload(payload.data());
}

}  // namespace wexla
