#include "potential/bdata.h"

#include <gtest/gtest.h>

#include <cstring>

namespace wexla {
namespace {

bool same_bits(const Bdata& a, const Bdata& b) {
  const double x[] = {a.amh1, a.amo, a.amh2, a.bohr, a.autocm, a.pi};
  const double y[] = {b.amh1, b.amo, b.amh2, b.bohr, b.autocm, b.pi};
  return std::memcmp(x, y, sizeof x) == 0 && a.completed == b.completed;
}

TEST(Bdata, CompletionConvertsMassesBySingleProductsAndSetsFactors) {
  Bdata b;
  EXPECT_EQ(b.autocm, 0.0);
  EXPECT_EQ(b.pi, 0.0);
  EXPECT_FALSE(b.completed);
  complete_bdata(b);
  const double amu = 1822.887427;
  EXPECT_EQ(b.amh1, 1.00782503207 * amu);
  EXPECT_EQ(b.amo, 15.99491461956 * amu);
  EXPECT_EQ(b.amh2, 1.00782503207 * amu);
  EXPECT_EQ(b.bohr, 0.5291772108);
  EXPECT_EQ(b.autocm, 219474.64);
  EXPECT_EQ(b.pi, 3.141592653589793);
  EXPECT_TRUE(b.completed);
}

// Every test fixture may complete the record: the masses are converted once,
// whatever the order or the count of calls, for water's record as for one of
// other masses.
TEST(Bdata, CompletingACompletedRecordChangesNoBit) {
  Bdata water, hdo;
  hdo.amh1 = atomic_mass::kD;
  for (Bdata* b : {&water, &hdo}) {
    complete_bdata(*b);
    const Bdata once = *b;
    complete_bdata(*b);
    complete_bdata(*b);
    EXPECT_TRUE(same_bits(*b, once));
    EXPECT_EQ(b->amh2, atomic_mass::kH * kElectronMassesPerAmu);
  }
  EXPECT_EQ(hdo.amh1, atomic_mass::kD * kElectronMassesPerAmu);
}

}  // namespace
}  // namespace wexla
