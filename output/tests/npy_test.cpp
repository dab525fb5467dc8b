// The .npy files: the header byte for byte, the alignment of the values, the
// values' bits and byte order, and the refusals of the reader.
#include "output/npy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "common/fatal.h"
#include "tests/support/files.h"
#include "tests/support/temp_folder.h"

namespace wexla::output {
namespace {

using Shape = std::vector<std::size_t>;

// The bytes numpy.save writes for a 2 x 3 array of float64: 10 bytes, the
// dict, spaces and a line feed to 128 bytes.
TEST(Npy, HeaderIsTheDictNumpyWritesPaddedTo64Bytes) {
  const std::string h = npy_header("<f8", Shape{2, 3});
  const std::string dict = "{'descr': '<f8', 'fortran_order': False, 'shape': (2, 3), }";
  ASSERT_EQ(h.size(), 128u);
  // The last two bytes are the header length, low byte first: 0x76 is 118, which with the 10 bytes
  // before it makes 128. The explicit length 10 keeps the NUL bytes in the expected string.
  EXPECT_EQ(h.substr(0, 10), std::string("\x93NUMPY\x01\x00\x76\x00", 10));
  EXPECT_EQ(h.substr(10, dict.size()), dict);
  EXPECT_EQ(h.back(), '\n');
  // The first character after the dict that is not a space must be the final line feed, so the
  // padding is spaces alone.
  EXPECT_EQ(h.find_first_not_of(' ', 10 + dict.size()), h.size() - 1);
  struct Case {
    Shape shape;
    const char* text;
  };
  const std::vector<Case> cases = {
      {{5}, "'shape': (5,), }"},
      {{}, "'shape': (), }"},
      {{0, 351, 30}, "'shape': (0, 351, 30), }"},
      {{123456789, 2}, "'shape': (123456789, 2), }"},
  };
  // These shapes cover the spellings of a Python tuple, such as the comma in (5,) and the empty
  // (). Their total size is checked only as a multiple of 64.
  for (const Case& c : cases) {
    const std::string header = npy_header("<i8", c.shape);
    EXPECT_EQ(header.size() % 64, 0u) << c.text;
    EXPECT_NE(header.find(c.text), std::string::npos) << header;
    EXPECT_NE(header.find("'descr': '<i8'"), std::string::npos);
  }
}

// Writes three files, closes them, checks the raw bytes of the first, then reads all three back.
TEST(Npy, ValuesRoundTripBitForBitLittleEndian) {
  testing::TempFolder folder;
  const std::vector<double> f = {
      1.0, -0.0, 1e-300, std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::max(), -2.5, 0.1};
  const std::vector<std::int64_t> i = {0, -1, 7, std::numeric_limits<std::int64_t>::min(), 1LL << 40, 42};
  {
    OutputFile file(folder.path("f.npy"), OutputFile::Mode::binary);
    write_npy(file, Shape{7}, f);
    // Closed before the reads below, so that buffered bytes have reached the file.
    file.close();
    OutputFile ints(folder.path("i.npy"), OutputFile::Mode::binary);
    write_npy(ints, Shape{3, 2}, i);
    ints.close();
    OutputFile empty(folder.path("e.npy"), OutputFile::Mode::binary);
    // An array without values still has a shape; the 4 beside the 0 has to come back too.
    write_npy(empty, Shape{0, 4}, std::span<const double>());
    empty.close();
  }
  const std::string bytes = testing::read_file(folder.path("f.npy"));
  ASSERT_EQ(bytes.size(), 128u + 7 * 8);
  // The bits of 1.0 are 0x3FF0000000000000, so little-endian order puts f0 3f last. The values
  // start at byte 128, right after the header.
  EXPECT_EQ(bytes.substr(128, 8), std::string("\x00\x00\x00\x00\x00\x00\xf0\x3f", 8));  // 1.0
  EXPECT_EQ(bytes.substr(136, 8), std::string("\x00\x00\x00\x00\x00\x00\x00\x80", 8));  // -0.0

  const NpyArray a = read_npy(folder.path("f.npy"));
  EXPECT_EQ(a.descr, "<f8");
  EXPECT_EQ(a.shape, Shape{7});
  ASSERT_EQ(a.f8.size(), f.size());
  for (std::size_t k = 0; k < f.size(); ++k) {
    // The sign is compared on its own because == holds -0.0 and 0.0 equal.
    EXPECT_EQ(std::signbit(a.f8[k]), std::signbit(f[k]));
    EXPECT_EQ(a.f8[k], f[k]);
  }
  const NpyArray b = read_npy(folder.path("i.npy"));
  EXPECT_EQ(b.descr, "<i8");
  EXPECT_EQ(b.shape, (Shape{3, 2}));
  EXPECT_EQ(b.i8, i);
  const NpyArray e = read_npy(folder.path("e.npy"));
  EXPECT_EQ(e.shape, (Shape{0, 4}));
  EXPECT_TRUE(e.f8.empty());
}

TEST(Npy, ReaderRefusesWhatItDoesNotRead) {
  testing::TempFolder folder;
  // A valid file of two zero values, 16 bytes after the header. Each case but the empty one
  // damages it in one place; cutting off 3 bytes leaves the 13 that the message must name.
  const std::string good = npy_header("<f8", Shape{2}) + std::string(16, '\0');
  // Overwrites as many bytes as the new text has, so the file keeps its size and the header length
  // stays true. That is why "True," carries a comma: it fills the five letters of "False".
  const auto with = [&](std::size_t at, const std::string& text) {
    std::string s = good;
    s.replace(at, text.size(), text);
    return s;
  };
  // The dict up to the type string; its length plus the 10 bytes in front gives the offset of the
  // byte order character.
  const std::string dict_at = "{'descr': '";
  struct Case {
    const char* what;
    std::string bytes;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"magic", with(1, "X"), "no NumPy magic"},
      {"version", with(6, "\x02"), "another version"},
      {"big-endian", with(10 + dict_at.size(), ">"), "the type \"'>f8'\""},
      {"Fortran order", with(good.find("False"), "True,"), "Fortran order"},
      {"values cut short", good.substr(0, good.size() - 3), "13 bytes of values for 2 values"},
      {"empty", "", "no NumPy magic"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = folder.path("bad.npy");
    testing::write_file(path, c.bytes);
    try {
      read_npy(path);
      // Reached only when read_npy returns without throwing; the failure is recorded and the
      // remaining cases still run.
      ADD_FAILURE() << "read";
    } catch (const Fatal& f) {
      // rfind from position 0 can match only at the start, so this checks that the message begins
      // with the path.
      EXPECT_EQ(f.line().rfind(path + ": ", 0), 0u) << f.line();
      EXPECT_NE(f.line().find(c.message), std::string::npos) << f.line();
      EXPECT_NE(f.line().find("expected a NumPy .npy file"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace wexla::output
