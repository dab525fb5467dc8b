#include "wexla-2/read_kl.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "common/fatal.h"

namespace wexla {
namespace {

constexpr std::size_t kShown = 40;
// No kl is written with more characters than these, nor preceded by more
// blanks: beyond them the input is not the answer to the prompt (an endless
// stream, a binary file), and reading stops.
constexpr std::size_t kLongestItem = 256;
constexpr std::size_t kMostBlanks = 65536;
constexpr const char* kExpected = "expected kl, the number of Lanczos steps, as a whole number";

bool blank(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }
bool ends_item(int c) { return blank(c) || c == ',' || c == '/'; }

// Appends c to the text shown in a message, escaping what a terminal would not show.
void show(std::string& shown, int c) {
  if (c >= 0x20 && c < 0x7f) {
    shown += static_cast<char>(c);
  } else {
    char buf[8];
    std::snprintf(buf, sizeof buf, "\\x%02X", static_cast<unsigned>(c) & 0xffu);
    shown += buf;
  }
}

}  // namespace

void check_input_fd(int fd, std::string_view source) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    io_error(source, std::string(errno == EBADF ? "is closed" : "cannot be examined: ") +
                         (errno == EBADF ? "" : std::strerror(errno)) + "; " + kExpected);
  }
  if (S_ISDIR(st.st_mode)) io_error(source, std::string("is a directory; ") + kExpected);
}

std::int32_t read_kl(std::istream& in, std::string_view source) {
  using traits = std::istream::traits_type;
  int c = traits::eof();
  for (std::size_t blanks = 0;; ++blanks) {
    c = in.get();
    if (c == traits::eof()) {
      io_error(source, std::string("end of input before any number; ") + kExpected);
    }
    if (!blank(c)) break;
    if (blanks == kMostBlanks) {
      io_error(source, "more than " + std::to_string(kMostBlanks) +
                           " blanks and line breaks before any number (an endless input?); " + kExpected);
    }
  }
  if (c == ',' || c == '/') {
    std::string shown;
    show(shown, c);
    io_error(source, "read \"" + shown + "\" where kl was due; " + kExpected);
  }

  // The item up to its separator: its first characters for messages, its value
  // (saturated just above the 32-bit range) as long as it reads as digits.
  std::string shown;
  std::size_t length = 0;
  bool negative = false;
  bool digits_only = true;
  int digits = 0;
  std::int64_t magnitude = 0;
  constexpr std::int64_t kSaturated = std::int64_t{1} << 32;
  for (; c != traits::eof() && !ends_item(c); c = in.get()) {
    if (length == kLongestItem) {
      io_error(source, "read \"" + shown + "...\", an item of more than " + std::to_string(kLongestItem) +
                           " characters (an endless input?); " + kExpected);
    }
    if (length < kShown) show(shown, c);
    if ((c == '+' || c == '-') && length == 0) {
      negative = c == '-';
    } else if (c >= '0' && c <= '9') {
      ++digits;
      magnitude = magnitude * 10 + (c - '0');
      if (magnitude > kSaturated) magnitude = kSaturated;
    } else {
      digits_only = false;
    }
    ++length;
  }
  if (length > kShown) shown += "...";
  if (!digits_only || digits == 0) {
    io_error(source, "read \"" + shown + "\", which is not a whole number; " + kExpected);
  }
  const std::int64_t value = negative ? -magnitude : magnitude;
  if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max()) {
    io_error(source, "read \"" + shown + "\", which is outside the 32-bit range of kl (-2147483648 to 2147483647); " +
                         kExpected);
  }
  return static_cast<std::int32_t>(value);
}

}  // namespace wexla
