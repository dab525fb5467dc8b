// Fuzz target: arbitrary bytes as the standard input of wexla-2, read by
// read_kl. Expected outcomes: a 32-bit kl, or an I/O error (status 2) naming
// standard input. The result is checked against an independent reading of the
// documented form: white space (blank, tab, carriage return, line break, form
// feed, vertical tab) skipped, then an optional sign and decimal digits ended by
// white space, a comma, a slash or the end of the input, the value within 32
// bits; the stream is left just after the character that ends the number. A
// carriage return ends a number like a line break, so "12\r\n" reads 12. More
// than 65536 white-space characters before the number, or an item of more than
// 256 characters, are refused (reading stops there).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>

#include "common/fatal.h"
#include "wexla-2/read_kl.h"

namespace {

struct Expected {
  std::optional<std::int64_t> value;  // nothing: no whole number there
  std::size_t consumed = 0;
};

bool white(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }
bool ends_number(char c) { return white(c) || c == ',' || c == '/'; }

Expected expected_of(const std::string& s) {
  Expected ex;
  std::size_t i = 0;
  while (i < s.size() && white(s[i])) ++i;
  if (i > 65536) return ex;
  std::size_t end = i;
  while (end < s.size() && !ends_number(s[end])) ++end;
  if (end - i > 256) return ex;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  const std::size_t first = i;
  std::int64_t v = 0;
  bool too_big = false;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
    if (v <= 10'000'000'000) v = 10 * v + (s[i] - '0');
    else too_big = true;
    ++i;
  }
  if (i == first) return ex;
  if (i < s.size() && !ends_number(s[i])) return ex;
  if (negative) v = -v;
  if (too_big || v < INT32_MIN || v > INT32_MAX) return ex;
  ex.value = v;
  ex.consumed = i < s.size() ? i + 1 : i;
  return ex;
}

[[noreturn]] void finding(const char* what) {
  std::fprintf(stderr, "kl_fuzz: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const Expected ex = expected_of(text);
  std::istringstream in(text);
  try {
    const std::int32_t kl = wexla::read_kl(in);
    if (!ex.value) finding("a whole number accepted where the form has none");
    if (kl != *ex.value) finding("value differs from the independent reading");
    in.clear();
    const std::streamoff at = in.tellg();
    if (at != static_cast<std::streamoff>(ex.consumed)) finding("stream not left after the ending character");
  } catch (const wexla::Fatal& f) {
    if (ex.value) finding("a well-formed whole number refused");
    if (f.status() != wexla::kIoStatus) finding("refusal with a status other than 2");
    if (f.line().rfind("standard input: ", 0) != 0) finding("message does not name standard input");
    if (f.line().size() > 400) finding("message longer than the bounded excerpt allows");
  }
  return 0;
}
