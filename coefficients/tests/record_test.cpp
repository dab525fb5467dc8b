/*
 * Checks the record format and the reader against bytes on disk. The first test pins the layout
 * without a file; the others work on a "ck.dat" in the fixture's temporary folder, written through
 * the writer, patched by hand or left absent. Damage is made by editing encoded records at fixed
 * offsets, so these tests depend on the 36-byte record and its 28-byte payload.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "coefficients/reader.h"
#include "coefficients/record.h"
#include "coefficients/writer.h"
#include "common/fatal.h"
#include "tests/support/fatal_line.h"
#include "tests/support/files.h"
#include "tests/support/temp_folder.h"

namespace wexla {
namespace {

namespace fs = std::filesystem;

std::vector<unsigned char> bytes_of(const LanczosRecord& r) {
  const auto b = encode(r);
  std::vector<unsigned char> v;
  for (auto x : b) v.push_back(std::to_integer<unsigned char>(x));
  return v;
}

TEST(Record, LayoutIsLittleEndianAndPacked) {
  const auto v = bytes_of({1, 1.0, -2.0, 0.9526825159210662});
  ASSERT_EQ(v.size(), 36u);
  const std::vector<unsigned char> head = {0x1C, 0, 0, 0, 0x01, 0, 0, 0};
  EXPECT_EQ(std::vector<unsigned char>(v.begin(), v.begin() + 8), head);
  // alpha = 1.0 is 3FF0000000000000, starting unaligned at byte 8 of the record.
  const std::vector<unsigned char> one = {0, 0, 0, 0, 0, 0, 0xF0, 0x3F};
  EXPECT_EQ(std::vector<unsigned char>(v.begin() + 8, v.begin() + 16), one);
  // The closing length word takes bytes 32 to 35, low byte first, and repeats the 28 (0x1C) of the
  // opening one.
  EXPECT_EQ(v[32], 0x1C);
  EXPECT_EQ(v[35], 0);
  // The + 4 steps over the opening length word, since decode_payload expects the first byte of k.
  const auto back = decode_payload(encode({7, 1.5, 2.5, -3.5}).data() + 4);
  EXPECT_EQ(back.k, 7);
  EXPECT_EQ(back.alpha, 1.5);
  EXPECT_EQ(back.beta, 2.5);
  EXPECT_EQ(back.sk, -3.5);
}

class ReaderTest : public ::testing::Test {
protected:
  void write_raw(const std::vector<unsigned char>& v) { testing::write_file(path_, std::string(v.begin(), v.end())); }
  // Reads to the end because a damaged record is reported only when next() reaches it, after the
  // intact ones before it.
  std::string error_of_reading_all() const {
    return testing::fatal_line([&] {
      CoefficientReader r(path_);
      while (r.next()) {
      }
    });
  }
  // Has to stay declared before path_, whose initialiser calls it.
  testing::TempFolder folder_;
  std::string path_ = folder_.path("ck.dat");
};

TEST_F(ReaderTest, WriterAndReaderAgreeRecordByRecord) {
  {
    CoefficientWriter w(path_);
    for (int k = 1; k <= 5; ++k) w.append({k, 0.1 * k, 0.2 * k, -0.3 * k});
    w.close();
  }
  // Five records of 36 bytes and no file header.
  EXPECT_EQ(fs::file_size(path_), 180u);
  CoefficientReader r(path_);
  for (int k = 1; k <= 5; ++k) {
    const auto rec = r.next();
    ASSERT_TRUE(rec);
    EXPECT_EQ(rec->k, k);
    // Exact comparison holds because the file keeps all 64 bits and both sides compute the same
    // product.
    EXPECT_EQ(rec->alpha, 0.1 * k);
    EXPECT_EQ(rec->sk, -0.3 * k);
  }
  EXPECT_FALSE(r.next());
}

TEST_F(ReaderTest, MissingFileIsCreatedAndReadsEmpty) {
  CoefficientReader r(path_);
  EXPECT_FALSE(r.next());
  EXPECT_TRUE(fs::exists(path_));
}

TEST_F(ReaderTest, ReaderThatMustNotWriteRefusesAMissingFile) {
  try {
    CoefficientReader r(path_, CoefficientReader::IfMissing::refuse);
    FAIL() << "opened a missing file";
  } catch (const Fatal& f) {
    EXPECT_NE(f.line().find("No such file"), std::string::npos) << f.line();
  }
  // The refusal must also leave no file behind, unlike the default mode tested above.
  EXPECT_FALSE(fs::exists(path_));
}

TEST_F(ReaderTest, LongerPayloadIsSkippedToItsEnd) {
  auto v = bytes_of({1, 1.0, 2.0, 3.0});
  // Builds a 32-byte payload: the opening word becomes 32, four filler bytes go in after the 28
  // payload bytes (4 + 28 = 32), and the closing word, pushed from 32 to 36, is set to match. The
  // second record then decodes properly only if exactly those four bytes were skipped.
  v[0] = 32;
  v.insert(v.begin() + 32, {9, 9, 9, 9});
  v[36] = 32;
  auto second = bytes_of({2, 4.0, 5.0, 6.0});
  v.insert(v.end(), second.begin(), second.end());
  write_raw(v);
  CoefficientReader r(path_);
  EXPECT_EQ(r.next()->k, 1);
  EXPECT_EQ(r.next()->alpha, 4.0);
  EXPECT_FALSE(r.next());
}

struct DamageCase {
  const char* name;
  int cut_to;   // keep this many bytes of two records (-1: all)
  int poke_at;  // overwrite this byte (-1: none)
  unsigned char with;
  const char* expect;  // part of the message
};

TEST_F(ReaderTest, DamagedFilesNameRecordAndOffset) {
  // The second record starts at byte 36, its payload at 40 and its closing word at 68, so cuts at
  // 38, 50 and 70 fall inside the three parts in turn. Poking 0x0F into byte 38, the third byte of
  // the length word, gives 0x0F0000 + 28 = 983068, far more than the 72-byte file holds.
  const DamageCase cases[] = {
      {"cut inside the payload", 50, -1, 0,
       "record 2 at byte 36: file ends at byte 50, inside the payload (the file is cut inside this record)"},
      {"cut inside a length word", 38, -1, 0, "record 2 at byte 36: file ends inside the length word"},
      {"cut before the closing word", 70, -1, 0, "record 2 at byte 36: file ends inside the closing length word"},
      {"short payload", -1, 36, 20, "record 2 at byte 36: length word 20, expected 28 (payload shorter"},
      {"huge length word", -1, 38, 0x0F, "record 2 at byte 36: length word 983068, expected 28 (file ends at byte 72)"},
      {"closing word damaged", -1, 68, 29, "record 2 at byte 36: closing length word 29 does not match the opening 28"},
  };
  for (const auto& c : cases) {
    auto v = bytes_of({1, 1.0, 2.0, 3.0});
    const auto second = bytes_of({2, 4.0, 5.0, 6.0});
    v.insert(v.end(), second.begin(), second.end());
    if (c.poke_at >= 0) v[c.poke_at] = c.with;
    if (c.cut_to >= 0) v.resize(c.cut_to);
    write_raw(v);
    const std::string err = error_of_reading_all();
    EXPECT_NE(err.find(c.expect), std::string::npos) << c.name << ": " << err;
    // rfind with position 0 matches only at the start, so the message has to begin with the file
    // name.
    EXPECT_EQ(err.rfind(path_, 0), 0u) << c.name << ": " << err;
  }
}

}  // namespace
}  // namespace wexla
