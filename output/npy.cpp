/*
 * Converts between arrays and .npy bytes, with the byte order spelled out by shifts so that the
 * host's does not matter. Writing sends the complete padded header first and then the values in
 * chunks; the file position is the only link between the two steps, so the header must come first.
 * Reading loads the whole file and checks magic, version, header fields and byte count in that
 * order, each check making the next access valid, before it decodes a value. What does not fit
 * ends in refuse, which does not return.
 */
#include "output/npy.h"

#include <array>
#include <bit>
#include <cassert>
#include <fstream>
#include <iterator>

#include "common/excerpt.h"
#include "common/fatal.h"

namespace wexla::output {
namespace {

constexpr std::string_view kMagic = "\x93NUMPY";
// 6 + 2 + 2 bytes; the header dict starts at this offset.
constexpr std::size_t kPreamble = 10;  // magic, two version bytes, header length
constexpr std::size_t kAlignment = 64;
constexpr std::size_t kChunk = 512;  // values encoded per write

// An empty shape gives 1, the single value of a zero-dimensional array; a dimension of 0 gives 0.
std::size_t count_of(std::span<const std::size_t> shape) {
  std::size_t n = 1;
  for (const std::size_t d : shape) n *= d;
  return n;
}

// The values as little-endian bytes, a chunk at a time.
template <class T>
void write_values(OutputFile& file, std::span<const T> values) {
  // A fixed 4096-byte buffer, so memory use does not grow with the array. 1000 values go out as
  // 512 and then 488.
  std::array<std::byte, kChunk * 8> bytes;
  for (std::size_t start = 0; start < values.size(); start += kChunk) {
    const std::size_t n = std::min(kChunk, values.size() - start);
    for (std::size_t i = 0; i < n; ++i) {
      // Both value types are 64 bits wide, so one path serves them. Shifting takes the lowest byte
      // first on any machine.
      const auto bits = std::bit_cast<std::uint64_t>(values[start + i]);
      for (int b = 0; b < 8; ++b) bytes[i * 8 + b] = static_cast<std::byte>((bits >> (8 * b)) & 0xff);
    }
    file.write(std::span<const std::byte>(bytes.data(), n * 8));
  }
}

[[noreturn]] void refuse(const std::string& path, const std::string& what) {
  io_error(path, what + ": expected a NumPy .npy file, version 1.0, of '<f8' or '<i8' values in C order");
}

// The text after `key` in the header dict, up to the next ',' at depth 0 or
// the closing '}'.
std::string field(const std::string& path, std::string_view header, std::string_view key) {
  const std::size_t at = header.find(key);
  if (at == std::string_view::npos) refuse(path, "the header " + excerpt(header) + " has no " + std::string(key));
  std::size_t p = at + key.size();
  // Depth keeps the commas inside a shape from ending it: in "(2, 3), }" the scan passes the inner
  // comma at depth 1 and stops at the one after the parenthesis.
  int depth = 0;
  std::size_t end = p;
  for (; end < header.size(); ++end) {
    const char c = header[end];
    if (c == '(') ++depth;
    if (c == ')') --depth;
    if ((c == ',' && depth == 0) || (c == '}' && depth == 0)) break;
  }
  std::string_view v = header.substr(p, end - p);
  while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
  while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
  return std::string(v);
}

// "()" gives an empty shape, "(5,)" gives {5} and "(2, 3)" gives {2, 3}.
std::vector<std::size_t> parse_shape(const std::string& path, const std::string& text) {
  if (text.size() < 2 || text.front() != '(' || text.back() != ')') refuse(path, "the shape " + excerpt(text));
  std::vector<std::size_t> shape;
  std::size_t p = 1;
  while (p < text.size() - 1) {
    while (p < text.size() - 1 && (text[p] == ' ' || text[p] == ',')) ++p;
    if (p >= text.size() - 1) break;
    std::size_t value = 0;
    const std::size_t digits = p;
    while (p < text.size() - 1 && text[p] >= '0' && text[p] <= '9') value = value * 10 + (text[p++] - '0');
    // No digit was consumed, as at the minus of "(-1,)". Going on would leave p where it is and
    // loop forever.
    if (p == digits) refuse(path, "the shape " + excerpt(text));
    shape.push_back(value);
  }
  return shape;
}

}  // namespace

std::string npy_header(std::string_view descr, std::span<const std::size_t> shape) {
  std::string dims;
  for (std::size_t i = 0; i < shape.size(); ++i) dims += (i > 0 ? ", " : "") + std::to_string(shape[i]);
  // Python reads (5) as a number; the comma makes it a tuple.
  if (shape.size() == 1) dims += ",";
  std::string dict = "{'descr': '" + std::string(descr) + "', 'fortran_order': False, 'shape': (" + dims + "), }";
  // Spaces, then the line feed, up to the alignment of the values.
  const std::size_t total = (kPreamble + dict.size() + 1 + kAlignment - 1) / kAlignment * kAlignment;
  // For '<f8' and shape (2, 3) the dict has 59 characters: 10 + 59 + 1 = 70 rounds up to 128, so
  // 58 spaces are added and the stored length is 118.
  dict.append(total - kPreamble - dict.size() - 1, ' ');
  dict += '\n';
  std::string out(kMagic);
  out += '\x01';
  // Appended as a char; as a string literal the zero byte would end the text and add nothing.
  out += '\x00';
  out += static_cast<char>(dict.size() & 0xff);
  out += static_cast<char>((dict.size() >> 8) & 0xff);
  return out + dict;
}

void write_npy_header(OutputFile& file, std::string_view descr, std::span<const std::size_t> shape) {
  file.write(npy_header(descr, shape));
}

void write_npy_values(OutputFile& file, std::span<const double> values) { write_values(file, values); }
void write_npy_values(OutputFile& file, std::span<const std::int64_t> values) { write_values(file, values); }

void write_npy(OutputFile& file, std::span<const std::size_t> shape, std::span<const double> values) {
  // Checked before the first byte is written. The assert vanishes under NDEBUG, so the match stays
  // the caller's duty.
  assert(values.size() == count_of(shape));
  write_npy_header(file, "<f8", shape);
  write_values(file, values);
}

void write_npy(OutputFile& file, std::span<const std::size_t> shape, std::span<const std::int64_t> values) {
  assert(values.size() == count_of(shape));
  write_npy_header(file, "<i8", shape);
  write_values(file, values);
}

NpyArray read_npy(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) io_error(path, "cannot be opened for reading");
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The size test comes first, so bytes 6 to 9 can be read below.
  if (bytes.size() < kPreamble || bytes.compare(0, kMagic.size(), kMagic) != 0) refuse(path, "no NumPy magic");
  if (bytes[6] != '\x01' || bytes[7] != '\x00') refuse(path, "another version");
  // The casts keep bytes of 0x80 and above from being sign-extended where char is signed.
  const std::size_t length =
      static_cast<unsigned char>(bytes[8]) | static_cast<std::size_t>(static_cast<unsigned char>(bytes[9])) << 8;
  if (bytes.size() < kPreamble + length) refuse(path, "the header is cut short");
  const std::string_view header(bytes.data() + kPreamble, length);
  NpyArray a;
  const std::string descr = field(path, header, "'descr':");
  if (descr != "'<f8'" && descr != "'<i8'") refuse(path, "the type " + excerpt(descr));
  // Drops the quotes: "'<f8'" becomes "<f8".
  a.descr = descr.substr(1, 3);
  if (field(path, header, "'fortran_order':") != "False") refuse(path, "Fortran order");
  a.shape = parse_shape(path, field(path, header, "'shape':"));
  const std::size_t n = count_of(a.shape);
  const std::size_t start = kPreamble + length;
  // The length test above keeps the subtraction from wrapping. The match must be exact, so surplus
  // bytes are refused like missing ones: shape (2, 3) needs 48.
  if (bytes.size() - start != n * 8) {
    refuse(path, std::to_string(bytes.size() - start) + " bytes of values for " + std::to_string(n) + " values");
  }
  std::vector<std::uint64_t> bits(n);
  for (std::size_t i = 0; i < n; ++i) {
    std::uint64_t v = 0;
    for (int b = 0; b < 8; ++b)
      v |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[start + i * 8 + b])) << (8 * b);
    bits[i] = v;
  }
  // Only the vector that belongs to descr is filled; the other stays empty.
  if (a.descr == "<f8") {
    a.f8.resize(n);
    for (std::size_t i = 0; i < n; ++i) a.f8[i] = std::bit_cast<double>(bits[i]);
  } else {
    a.i8.resize(n);
    for (std::size_t i = 0; i < n; ++i) a.i8[i] = std::bit_cast<std::int64_t>(bits[i]);
  }
  return a;
}

}  // namespace wexla::output
