// Edge cases of pythag, imtql1, imtql2 and rst1nx.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "wexla-2/imtql1.h"
#include "wexla-2/imtql2.h"
#include "wexla-2/pythag.h"
#include "wexla-2/rst1nx.h"
#include "wexla-2/tests/lanczos_like.h"

namespace wexla {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kEps = std::numeric_limits<double>::epsilon();

// Compares bit patterns rather than values, so 0.0 and -0.0 count as different and a NaN matches a
// NaN with the same bits. The size test comes first, which keeps memcmp from reading past the
// shorter vector.
bool same_bits(const std::vector<double>& a, const std::vector<double>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

// Lays a column-major matrix with nm rows over z: row i of column c, both from zero, is z[c * nm +
// i]. The tests read results back from z itself, so the vector must outlive the view and must not
// be resized while it is in use.
ColMajorView<double> view(std::vector<double>& z, int nm) { return ColMajorView<double>(std::span<double>(z), nm); }

// ---- pythag ---------------------------------------------------------------

struct PythagCase {
  double a, b, expected, tolerance;  // relative; 0: exact
};

class PythagTable : public ::testing::TestWithParam<PythagCase> {};

TEST_P(PythagTable, MatchesTheHypotenuse) {
  const auto c = GetParam();
  const double got = pythag(c.a, c.b);
  // The order of the branches matters. NaN equals nothing, so it needs its own test, and zero or
  // infinity must be compared directly because 0/0 and inf/inf in the ratio below would be NaN.
  if (std::isnan(c.expected)) {
    EXPECT_TRUE(std::isnan(got)) << got;
  } else if (c.tolerance == 0.0 || std::isinf(c.expected)) {
    EXPECT_EQ(got, c.expected);
  } else {
    EXPECT_NEAR(got / c.expected, 1.0, c.tolerance) << c.a << ", " << c.b;
  }
  // Applies to NaN and zero results too: (-0.0, 0) has to give +0.0, and (-0.0, -NaN) a NaN with a
  // clear sign bit.
  EXPECT_FALSE(std::signbit(got));
}

// The squares of 1e308 overflow, yet the hypotenuse, about 1.41e308, still fits below the largest
// double, about 1.80e308. The pair of 1e-320 needs the wide tolerance: subnormals are spaced about
// 5e-324 apart, so the result is only some 2862 steps from zero, one step is a relative 3.5e-4,
// and 1e-3 allows two of them.
INSTANTIATE_TEST_SUITE_P(Values, PythagTable,
                         ::testing::Values(PythagCase{3, 4, 5, 4 * kEps}, PythagCase{-3, 4, 5, 4 * kEps},
                                           PythagCase{4, -3, 5, 4 * kEps}, PythagCase{0, 0, 0, 0},
                                           PythagCase{-0.0, 0, 0, 0}, PythagCase{1, 0, 1, 0}, PythagCase{0, -2, 2, 0},
                                           // No overflow near the top of the range, no underflow near the bottom.
                                           PythagCase{1e300, 1e300, std::sqrt(2.0) * 1e300, 4 * kEps},
                                           PythagCase{1e308, -1e308, std::sqrt(2.0) * 1e308, 4 * kEps},
                                           PythagCase{1e-300, 1e-300, std::sqrt(2.0) * 1e-300, 4 * kEps},
                                           PythagCase{1e-320, 1e-320, std::sqrt(2.0) * 1e-320, 1e-3},
                                           PythagCase{5e-324, 0, 5e-324, 0}, PythagCase{1e300, 1e-300, 1e300, 0},
                                           // Non-finite arguments end at once instead of looping.
                                           PythagCase{kInf, 1, kInf, 0}, PythagCase{1, -kInf, kInf, 0},
                                           PythagCase{kInf, kInf, kInf, 0}, PythagCase{kNaN, 1, kNaN, 0},
                                           PythagCase{1, kNaN, kNaN, 0}, PythagCase{kNaN, kInf, kNaN, 0},
                                           PythagCase{0, kNaN, kNaN, 0}, PythagCase{kNaN, 0, kNaN, 0},
                                           PythagCase{-0.0, -kNaN, kNaN, 0}));

TEST(Pythag, AgreesWithSquareRootOverManyMagnitudes) {
  testing::Lcg rng(7);
  for (int t = 0; t < 20000; ++t) {
    // The exponent is 40 * (u - 0.5) for a draw u, so u = 0.75 scales by 1e10 and u = 0.25 by
    // 1e-10. Each argument draws its own, so the two can differ widely in size; hence the check on
    // the ratio to hypot and not on the difference.
    const double a = (rng.next() - 0.5) * std::pow(10.0, 40 * (rng.next() - 0.5));
    const double b = (rng.next() - 0.5) * std::pow(10.0, 40 * (rng.next() - 0.5));
    const double ref = std::hypot(a, b);
    ASSERT_NEAR(pythag(a, b) / ref, 1.0, 4 * kEps) << a << ", " << b;
  }
}

// ---- imtql1 and imtql2 on small matrices ----------------------------------

struct SmallCase {
  const char* name;
  // d is the diagonal. e[i] couples rows i - 1 and i, counted from zero, so e[0] belongs to no
  // pair and may hold any number, as the 99 and the 5 below do.
  std::vector<double> d, e, expected;
};

// The two by two matrices with diagonal (2, 1) have trace 3 and determinant 2 * 1 - 1 = 1, which
// gives (3 -+ sqrt(5)) / 2, about 0.382 and 2.618. Only the square of the coupling enters, so its
// sign changes nothing.
const std::vector<SmallCase>& small_cases() {
  static const std::vector<SmallCase> cases = {
      {"order one", {7.0}, {99.0}, {7.0}},
      {"no coupling sorts", {3, 1, 2}, {0, 0, 0}, {1, 2, 3}},
      {"no coupling keeps ties", {2, -1, 2, -1}, {5, 0, 0, 0}, {-1, -1, 2, 2}},
      {"two by two zero diagonal", {0, 0}, {0, 1}, {-1, 1}},
      {"two by two", {2, 1}, {0, 1}, {(3 - std::sqrt(5.0)) / 2, (3 + std::sqrt(5.0)) / 2}},
      {"negative coupling", {2, 1}, {0, -1}, {(3 - std::sqrt(5.0)) / 2, (3 + std::sqrt(5.0)) / 2}},
  };
  return cases;
}

TEST(SmallMatrices, BothRoutinesGiveTheEigenvaluesInAscendingOrder) {
  for (const auto& c : small_cases()) {
    const int n = static_cast<int>(c.d.size());
    // Both routines overwrite d and e, so each gets fresh copies and the shared table stays
    // intact.
    auto d1 = c.d, e1 = c.e;
    EXPECT_EQ(imtql1(n, d1, e1), 0) << c.name;
    auto d2 = c.d, e2 = c.e;
    // Three columns: the two unit-vector columns plus the one additional column announced by the
    // first argument of imtql2.
    std::vector<double> z(3 * n, 0.0);
    EXPECT_EQ(imtql2(1, n, n, d2, e2, view(z, n)), 0) << c.name;
    for (int i = 0; i < n; ++i) {
      EXPECT_NEAR(d1[i], c.expected[i], 4 * kEps * 3) << c.name << " imtql1, i = " << i;
      EXPECT_NEAR(d2[i], c.expected[i], 4 * kEps * 3) << c.name << " imtql2, i = " << i;
    }
    if (n == 1) {
      EXPECT_TRUE(same_bits(d1, c.d) && same_bits(e1, c.e)) << "imtql1 changed an order-one matrix";
      EXPECT_TRUE(same_bits(d2, c.d) && same_bits(e2, c.e)) << "imtql2 changed an order-one matrix";
    }
  }
}

// Runs each routine twice on matrices that differ only in e[0] and demands identical bits. An
// infinity or NaN there would spread through the results if it entered the arithmetic even once,
// and 1e300 would swamp the other entries.
TEST(SmallMatrices, FirstOffDiagonalEntryHasNoInfluence) {
  const auto t = testing::lanczos_on_diagonal({-2, -1, 0.5, 1, 3, 4, 9}, 7, 3);
  for (const double e1 : {0.0, 1e300, -kInf, kNaN}) {
    auto da = t.d, ea = t.e, db = t.d, eb = t.e;
    eb[0] = e1;
    imtql1(7, da, ea);
    imtql1(7, db, eb);
    EXPECT_TRUE(same_bits(da, db)) << "imtql1, e(1) = " << e1;
    auto dc = t.d, ec = t.e, dd = t.d, ed = t.e;
    ed[0] = e1;
    // Nonzero entries in z make the rotations visible: with zeros, the comparison of zc and zd
    // would hold whatever rotations were applied.
    std::vector<double> zc(3 * 7, 0.5), zd(3 * 7, 0.5);
    imtql2(1, 7, 7, dc, ec, view(zc, 7));
    imtql2(1, 7, 7, dd, ed, view(zd, 7));
    EXPECT_TRUE(same_bits(dc, dd) && same_bits(zc, zd)) << "imtql2, e(1) = " << e1;
  }
}

// Zero couplings leave only the final ordering at work. For (3, 1, 2) the swap of positions 1 and
// 2 gives (1, 3, 2), then that of 2 and 3 gives (1, 2, 3); the column (10, 20, 30) goes through
// (20, 10, 30) to (20, 30, 10). Values and rows have to move together, or a row would end up
// beside another row's eigenvalue.
TEST(Imtql2, UncoupledMatrixOnlyReordersTheRows) {
  struct Case {
    std::vector<double> d, column, sorted, moved;
  };
  // Among equal smallest values the lowest position is taken: (2, 1, 2, 1)
  // swaps positions 1 and 2, then 2 and 4.
  for (const auto& c : {Case{{3, 1, 2}, {10, 20, 30}, {1, 2, 3}, {20, 30, 10}},
                        Case{{2, 1, 2, 1}, {10, 20, 30, 40}, {1, 1, 2, 2}, {20, 40, 30, 10}}}) {
    const int n = static_cast<int>(c.d.size());
    auto d = c.d;
    std::vector<double> e(n, 0.0), z(3 * n, 0.0);
    for (int i = 0; i < n; ++i) z[2 * n + i] = c.column[i];
    EXPECT_EQ(imtql2(1, n, n, d, e, view(z, n)), 0);
    EXPECT_EQ(d, c.sorted);
    EXPECT_EQ(std::vector<double>(z.begin() + 2 * n, z.end()), c.moved);
  }
}

// Equal values keep their order: imtql1 inserts after equal values, imtql2's
// selection moves only for a strictly smaller one. Signed zeros show it.
TEST(SmallMatrices, EqualValuesKeepTheirOrder) {
  // 0.0 and -0.0 compare equal, so an equality check on the values would pass in either order;
  // only the sign bit tells which one came first.
  std::vector<double> d1 = {0.0, -0.0}, e1 = {0, 0};
  imtql1(2, d1, e1);
  EXPECT_FALSE(std::signbit(d1[0]));
  EXPECT_TRUE(std::signbit(d1[1]));
  std::vector<double> d2 = {0.0, -0.0}, e2 = {0, 0}, z(6, 0.0);
  imtql2(1, 2, 2, d2, e2, view(z, 2));
  EXPECT_FALSE(std::signbit(d2[0]));
  EXPECT_TRUE(std::signbit(d2[1]));
}

TEST(Imtql2, TwoByTwoCarriesTheEigenvectorRows) {
  std::vector<double> d = {0, 0}, e = {0, 1};
  std::vector<double> z = {1, 0, 0, 1, 1, 1};  // columns (1, 0), (0, 1), (1, 1)
  EXPECT_EQ(imtql2(1, 2, 2, d, e, view(z, 2)), 0);
  const double h = 1 / std::sqrt(2.0);
  // The eigenvectors for -1 and 1 are (h, -h) and (h, h). Each column of z is multiplied by them
  // as a row vector: (1, 0) picks their first components (h, h), (0, 1) the second ones (-h, h),
  // and (1, 1) the sums (0, sqrt(2)). Eigenvectors are fixed only up to sign, so these numbers
  // also pin the sign the routine gives.
  const std::vector<double> expected = {h, h, -h, h, 0, std::sqrt(2.0)};
  EXPECT_NEAR(d[0], -1, 4 * kEps);
  EXPECT_NEAR(d[1], 1, 4 * kEps);
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(z[k], expected[k], 4 * kEps) << "entry " << k;
}

// Storage beyond the matrix (rows past n, columns past nadd + 2, d and e past n)
// holds NaN: the routines must neither change it nor let it into their results.
class BeyondTheMatrix : public ::testing::Test {
protected:
  // Nine rows of capacity with six in use, and four columns with three in use, leave spare storage
  // on both sides of the matrix.
  static constexpr int kNm = 9, kN = 6, kCols = 4;
  // Only column 3 gets numbers within the first kN rows. Columns 1 and 2 stay NaN there too, so
  // rst1nx with matz = 1 has to write the unit vectors itself before it rotates them; otherwise
  // the NaN would show up in its results.
  void SetUp() override {
    const auto t = testing::lanczos_on_diagonal({-3, -1, 0, 2, 5, 8}, kN, 11);
    d.assign(kNm, kNaN);
    e.assign(kNm, kNaN);
    z.assign(kNm * kCols, kNaN);
    for (int i = 0; i < kN; ++i) {
      d[i] = t.d[i];
      e[i] = t.e[i];
      z[2 * kNm + i] = t.w[i];
    }
    // Starting from true shows both effects: entries within n must be cleared for values that
    // converged, and entries past n must stay true.
    flags.fill(true);
  }
  void expect_outside_untouched(const char* who) const {
    for (int i = kN; i < kNm; ++i) {
      EXPECT_TRUE(std::isnan(d[i]) && std::isnan(e[i])) << who << ": d or e changed at " << i + 1;
      for (int c = 0; c < kCols; ++c) EXPECT_TRUE(std::isnan(z[c * kNm + i])) << who << ": z row " << i + 1;
      EXPECT_TRUE(flags[i]) << who << ": flag past n changed";
    }
    for (int i = 0; i < kNm; ++i) EXPECT_TRUE(std::isnan(z[3 * kNm + i])) << who << ": column 4 changed";
  }
  std::vector<double> d, e, z;
  std::array<bool, kNm> flags;
};

TEST_F(BeyondTheMatrix, NeitherReadNorWritten) {
  EXPECT_EQ(rst1nx(kNm, kN, d, e, 1, 1, view(z, kNm), QlWatch{flags}), 0);
  expect_outside_untouched("rst1nx, matz = 1");
  for (int i = 0; i < kN; ++i) {
    EXPECT_TRUE(std::isfinite(d[i])) << i;
    for (int c = 0; c < 3; ++c) EXPECT_TRUE(std::isfinite(z[c * kNm + i])) << i << ", " << c;
    EXPECT_FALSE(flags[i]);
  }
  // The first call replaced d and e by its results, so the matrix has to be rebuilt before imtql1
  // sees it. No flags are passed this time, and they keep the true that SetUp gives them.
  SetUp();
  EXPECT_EQ(imtql1(kN, d, e), 0);
  expect_outside_untouched("imtql1");
  for (int i = 0; i < kN; ++i) EXPECT_TRUE(std::isfinite(d[i])) << i;
}

TEST(OrderBelowOne, TouchesNothing) {
  // INT_MIN is the hard case: n - 1 overflows there, so the order has to be tested before any
  // arithmetic on it.
  for (const int n : {0, -1, INT_MIN}) {
    std::vector<double> d = {1, 2}, e = {3, 4}, z = {5, 6, 7, 8, 9, 10};
    const auto d0 = d, e0 = e, z0 = z;
    bool f[2] = {true, true};
    const QlWatch watch{std::span<bool>(f, 2)};
    EXPECT_EQ(imtql1(n, d, e, watch), 0);
    EXPECT_EQ(imtql2(1, 2, n, d, e, view(z, 2), watch), 0);
    EXPECT_EQ(rst1nx(2, n, d, e, 0, 1, view(z, 2), watch), 0);
    EXPECT_EQ(rst1nx(2, n, d, e, 1, 1, view(z, 2), watch), 0);
    // Unchanged flags matter as much as unchanged numbers: a run on a real matrix clears them, so
    // true here shows that the routines returned before touching the watch.
    EXPECT_TRUE(same_bits(d, d0) && same_bits(e, e0) && same_bits(z, z0)) << "n = " << n;
    EXPECT_TRUE(f[0] && f[1]) << "n = " << n;
  }
}

// ---- rst1nx ---------------------------------------------------------------

TEST(Rst1nx, OrderAboveTheCapacityComputesNothing) {
  struct Case {
    int nm, n, ierr;
  };
  // The error code is 10 * n, held at INT_MAX when the product does not fit: 214748364 gives
  // 2147483640, while 214748365 would give 2147483650, above 2147483647. The vectors hold only
  // five entries, so the refusal must come before any loop up to n.
  for (const auto c : {Case{5, 6, 60}, Case{0, 1, 10}, Case{5, 214748364, 2147483640}, Case{5, 214748365, INT_MAX},
                       Case{5, INT_MAX, INT_MAX}}) {
    std::vector<double> d = {4, 3, 2, 1, 0}, e = {0, 1, 1, 1, 1}, z(15, 0.25);
    const auto d0 = d, e0 = e, z0 = z;
    // The view gets at least one row even for a capacity of zero; rst1nx itself is still given
    // c.nm.
    EXPECT_EQ(rst1nx(c.nm, c.n, d, e, 1, 1, view(z, std::max(c.nm, 1))), c.ierr) << c.nm << ", " << c.n;
    EXPECT_TRUE(same_bits(d, d0) && same_bits(e, e0) && same_bits(z, z0));
  }
}

TEST(Rst1nx, OrderEqualToTheCapacityIsAccepted) {
  std::vector<double> d = {4, 3, 2, 1, 0}, e = {0, 1, 1, 1, 1}, z(15, 0.25);
  EXPECT_EQ(rst1nx(5, 5, d, e, 1, 1, view(z, 5)), 0);
  // Strictly ascending is right here: a symmetric tridiagonal matrix with no zero coupling has
  // distinct eigenvalues.
  for (int i = 1; i < 5; ++i) EXPECT_LT(d[i - 1], d[i]);
}

// With a single row the first and last unit vectors coincide, so columns 1 and 2 both become 1. No
// rotation takes place, which leaves the 42 in column 3 alone.
TEST(Rst1nx, OrderOneSetsBothUnitVectorsAndKeepsTheRest) {
  std::vector<double> d = {-2.5}, e = {7}, z = {0, 0, 42};
  EXPECT_EQ(rst1nx(1, 1, d, e, 1, 1, view(z, 1)), 0);
  EXPECT_EQ(d[0], -2.5);
  EXPECT_EQ(z, (std::vector<double>{1, 1, 42}));
}

TEST(Rst1nx, EigenvaluesOnlyLeavesZAsItWasAndAgreesWithTheRowBranch) {
  const auto t = testing::lanczos_on_diagonal(testing::vibrational_levels(), 300, 5);
  const int n = 300;
  auto d0 = t.d, e0 = t.e;
  std::vector<double> z0(3 * n);
  // A different number in each entry, so that a swap of two entries would show as well as an
  // overwrite.
  for (int i = 0; i < 3 * n; ++i) z0[i] = 0.001 * i;
  auto z = z0;
  EXPECT_EQ(rst1nx(n, n, d0, e0, 0, 1, view(z, n)), 0);
  EXPECT_TRUE(same_bits(z, z0));
  // The sweeps on d and e are the same in both branches: the same values, bit for bit.
  auto d1 = t.d, e1 = t.e;
  EXPECT_EQ(rst1nx(n, n, d1, e1, 1, 1, view(z, n)), 0);
  EXPECT_TRUE(same_bits(d0, d1));
  // Equal neighbours are allowed, since close eigenvalues can round to the same double.
  for (int i = 1; i < n; ++i) ASSERT_LE(d1[i - 1], d1[i]) << i;
}

// Columns 3 and 4 start as the same unit vectors that rst1nx puts into columns 1 and 2. Each
// rotation acts on a row pair across the columns alike, so the pairs must end bit for bit equal.
// The count of additional columns is 2 here, hence four columns of storage.
TEST(Rst1nx, CarriedUnitVectorsComeBackAsColumnsOneAndTwo) {
  const auto t = testing::lanczos_on_diagonal({-3, -1, 0, 0.5, 2, 5, 8, 13}, 8, 2);
  const int n = 8;
  auto d = t.d, e = t.e;
  std::vector<double> z(4 * n, 0.0);
  z[2 * n] = 1.0;          // column 3: first unit vector
  z[3 * n + n - 1] = 1.0;  // column 4: last unit vector
  EXPECT_EQ(rst1nx(n, n, d, e, 1, 2, view(z, n)), 0);
  EXPECT_EQ(std::memcmp(&z[0], &z[2 * n], n * sizeof(double)), 0);
  EXPECT_EQ(std::memcmp(&z[n], &z[3 * n], n * sizeof(double)), 0);
}

}  // namespace
}  // namespace wexla
