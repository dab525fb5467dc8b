// Placing the records of "ck.dat" by their step number, each step 1..kl once.
#include "coefficients/steps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "coefficients/writer.h"
#include "tests/support/fatal_line.h"
#include "tests/support/temp_dir_test.h"

namespace wexla {
namespace {

// What one round trip through "ck.dat" leaves behind. When read_steps ends fatally, its result is
// never assigned, so read stays 0 and error carries the line.
struct Loaded {
  std::int32_t read = 0;
  std::string error;
  std::vector<double> alpha, beta, sk;
};

class Steps : public testing::TempDirTest {
protected:
  // Writes the records in the order given, then reads them back with kl steps wanted. rows and
  // beta_rows size the arrays independently of kl, so a test can offer fewer slots than steps.
  Loaded load(const std::vector<LanczosRecord>& records, std::int32_t kl, std::size_t rows, std::size_t beta_rows) {
    {
      CoefficientWriter w(path("ck.dat"));
      for (const LanczosRecord& r : records) w.append(r);
      w.close();
    }
    Loaded out;
    // No record in these tests uses -1.0, so a slot that still holds it was not written.
    out.alpha.assign(rows, -1.0);
    out.beta.assign(beta_rows, -1.0);
    out.sk.assign(rows, -1.0);
    std::vector<std::int32_t> record_of(rows, -1);
    out.error = testing::fatal_line([&] {
      CoefficientReader reader(path("ck.dat"));
      out.read = read_steps(reader, kl, {out.alpha, out.beta, out.sk, record_of});
    });
    return out;
  }
};

TEST_F(Steps, EachRecordLandsAtItsOwnStep) {
  // File order 3, 1, 2, then a record beyond kl that is not read.
  const Loaded l = load({{3, 0.3, 0.03, 3}, {1, 0.1, 0.01, 1}, {2, 0.2, 0.02, 2}, {9, 9, 9, 9}}, 3, 4, 4);
  EXPECT_EQ(l.error, "");
  EXPECT_EQ(l.read, 3);
  // Record 1 carries step 3, so its 0.3 belongs at index 2. The fourth slot has no step within kl
  // = 3 and must keep its -1.0.
  EXPECT_EQ(l.alpha, (std::vector<double>{0.1, 0.2, 0.3, -1.0}));
  EXPECT_EQ(l.beta, (std::vector<double>{0.01, 0.02, 0.03, -1.0}));
  EXPECT_EQ(l.sk, (std::vector<double>{1, 2, 3, -1.0}));
  // A beta without a slot is dropped; a file that ends early says how far it got.
  const Loaded short_beta = load({{2, 0.2, 0.02, 2}, {1, 0.1, 0.01, 1}}, 2, 2, 1);
  // The single beta slot belongs to step 1, so 0.01 is expected although the record of step 2,
  // with 0.02, comes first in the file.
  EXPECT_EQ(short_beta.beta, (std::vector<double>{0.01}));
  EXPECT_EQ(load({{1, 0.1, 0.01, 1}}, 3, 3, 3).read, 1);
  EXPECT_EQ(load({{5, 0.1, 0.01, 1}}, 0, 3, 3).read, 0);
}

// Each case must end fatally with a line that tells a number out of range from one missing or
// repeated, and says which records are involved.
TEST_F(Steps, StepsNotEachPresentOnceAreNamed) {
  struct Case {
    const char* what;
    // The cases give only the first member, the step number.
    std::vector<LanczosRecord> records;
    std::int32_t kl;
    // Below kl in the last case: with 2 rows and kl = 3, step 3 is refused because the arrays end
    // at 2.
    std::size_t rows;
    std::string message;  // after "<file>: "
  };
  // clang-format off
  const Case cases[] = {
      {"record 5 removed", {{1}, {2}, {3}, {4}, {6}, {7}}, 6, 6,
       "record 6: step number k = 7, expected 1 to 6 (kl); the first 6 records do not hold each step 1 to 6 once: "
       "step 5 is missing"},
      {"record 5 repeated in place of 6", {{1}, {2}, {3}, {4}, {5}, {5}}, 6, 6,
       "the first 6 records do not hold each step 1 to 6 once: step 6 is missing, step 5 is repeated "
       "(records 5 and 6)"},
      {"out of order and repeated", {{3}, {1}, {3}, {2}}, 4, 4,
       "the first 4 records do not hold each step 1 to 4 once: step 4 is missing, step 3 is repeated "
       "(records 1 and 3)"},
      {"step 0", {{0}, {1}}, 2, 2,
       "record 1: step number k = 0, expected 1 to 2 (kl); the first 2 records do not hold each step 1 to 2 once: "
       "step 2 is missing"},
      {"most negative step", {{1}, {-2147483647 - 1}}, 2, 2, "record 2: step number k = -2147483648, expected 1 to 2"},
      {"kl beyond the arrays", {{1}, {2}, {3}}, 3, 2,
       "record 3: step number k = 3, expected 1 to 2 (the steps the arrays hold); the first 3 records do not hold each "
       "step 1 to 3 once: step 3 is missing"},
  };
  // clang-format on
  for (const Case& c : cases) {
    const Loaded l = load(c.records, c.kl, c.rows, c.rows);
    // rfind with position 0 tests for a prefix, so a case may stop before the end of the line, as
    // the one for the most negative step does. An empty error fails too.
    EXPECT_EQ(l.error.rfind(path("ck.dat") + ": " + c.message, 0), 0u) << c.what << ": " << l.error;
  }
}

}  // namespace
}  // namespace wexla
