/*
 * Checks that complete_bdata fills the zero fields of a fresh record and rescales its masses.
 */
#include "potential/bdata.h"

#include <gtest/gtest.h>

namespace wexla {
namespace {

TEST(Bdata, CompletionConvertsMassesBySingleProductsAndSetsFactors) {
  Bdata b;
  EXPECT_EQ(b.autocm, 0.0);
  EXPECT_EQ(b.pi, 0.0);
  complete_bdata(b);
  const double amu = 1822.887427;
  // Exact equality holds only while the conversion stays one multiplication, rounded once.
  EXPECT_EQ(b.amh1, 1.00782503207 * amu);
  EXPECT_EQ(b.amo, 15.99491461956 * amu);
  EXPECT_EQ(b.amh2, 1.00782503207 * amu);
  EXPECT_EQ(b.bohr, 0.5291772108);
  EXPECT_EQ(b.autocm, 219474.64);
  EXPECT_EQ(b.pi, 3.141592653589793);
}

}  // namespace
}  // namespace wexla
