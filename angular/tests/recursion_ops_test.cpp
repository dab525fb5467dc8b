/*
 * Checks the vector kernels of a Lanczos recursion: first on empty and two-element input with
 * results worked out by hand, then over three full steps against plain loops. Step carries the
 * vectors and coefficients from one step to the next, and both versions take it by value and
 * return the updated copy. Results of the full steps are compared by bit pattern, so the order and
 * grouping of the arithmetic is part of what is tested.
 */
#include "angular/recursion_ops.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace wexla {
namespace {

using Vec = std::vector<double>;

// Stricter than ==, since 0.0 and -0.0 count as different. The size check returns from this helper
// before b could be indexed past its end.
void expect_same_bits(const Vec& a, const Vec& b, const char* what) {
  ASSERT_EQ(a.size(), b.size()) << what;
  for (std::size_t i = 0; i < a.size(); ++i)
    EXPECT_EQ(std::bit_cast<std::uint64_t>(a[i]), std::bit_cast<std::uint64_t>(b[i])) << what << "[" << i << "]";
}

void expect_same_bits(double a, double b, const char* what) {
  EXPECT_EQ(std::bit_cast<std::uint64_t>(a), std::bit_cast<std::uint64_t>(b)) << what << ": " << a << " vs " << b;
}

// Presetting s to 99.0 before each sum shows that the zero was written by the call and not left
// from the one before. A negative n counts as empty.
TEST(RecursionOps, EmptyVectorsGiveZeroSumsAndChangeNothing) {
  Vec a{1.5, -2.0}, b{0.25, 3.0}, w{7.0, -1.0};
  const Vec a0 = a, b0 = b, w0 = w;
  for (const int n : {0, -3}) {
    double s = 99.0;
    sum1(n, a, s);
    EXPECT_EQ(s, 0.0);
    s = 99.0;
    sum2(n, a, b, w, s, 0.5);
    EXPECT_EQ(s, 0.0);
    s = 99.0;
    sum3(n, a, b, w, 0.5, 0.25, s);
    EXPECT_EQ(s, 0.0);
    part1(n, a, b, w, 2.0);
    part2(n, a, b, w);
    EXPECT_EQ(a, a0);
    EXPECT_EQ(b, b0);
    EXPECT_EQ(w, w0);
  }
}

// Only the first n elements are read or written.
TEST(RecursionOps, ElementsBeyondNAreLeftAlone) {
  // The third elements are so large that including one in a sum would swamp the small expected
  // values.
  Vec a{1.0, 2.0, 1e300}, b{3.0, 4.0, 1e300}, w{5.0, 6.0, 1e300};
  double s = 0.0;
  sum1(2, a, s);
  EXPECT_EQ(s, 3.0);
  // With factor 1 this is (1 - 5) * 3 + (2 - 6) * 4 = -28, and a itself stays unchanged for sum3.
  sum2(2, a, b, w, s, 1.0);
  EXPECT_EQ(s, (1.0 - 5.0) * 3.0 + (2.0 - 6.0) * 4.0);
  // Subtracts 1 * b and 0 * w from a in place, giving 1 - 3 = -2 and 2 - 4 = -2; s becomes the sum
  // of squares, 4 + 4 = 8.
  sum3(2, a, b, w, 1.0, 0.0, s);
  EXPECT_EQ(a, (Vec{-2.0, -2.0, 1e300}));
  EXPECT_EQ(s, 8.0);
  // w takes the old b before b is overwritten with a / 2; the reverse order would lose it.
  part1(2, a, b, w, 2.0);
  EXPECT_EQ(w, (Vec{3.0, 4.0, 1e300}));
  EXPECT_EQ(b, (Vec{-1.0, -1.0, 1e300}));
  part2(2, a, b, w);
  EXPECT_EQ(a, (Vec{-3.0, -4.0, 1e300}));
}

// Lanczos step, written out per element as the Lanczos program does it.
struct Step {
  // phi0 is the current vector and phi0a the previous one; phi1 holds first the potential product,
  // then the unnormalised next vector.
  Vec phi0, phi0a, phi1;
  double beta, alpha, sk;
};

Step step_by_hand(Step st, const Vec& vpot) {
  const std::size_t n = st.phi0.size();
  for (std::size_t i = 0; i < n; ++i) st.phi1[i] = vpot[i] * st.phi0[i];
  st.sk = 0.0;
  for (std::size_t i = 0; i < n; ++i) st.sk = st.sk + st.phi0[i];
  st.alpha = 0.0;
  for (std::size_t i = 0; i < n; ++i) st.alpha = st.alpha + (st.phi1[i] - st.beta * st.phi0a[i]) * st.phi0[i];
  double ss = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    // The alpha term is subtracted before the beta term; another grouping could round differently
    // and break the bitwise match.
    const double t = (st.phi1[i] - st.alpha * st.phi0[i]) - st.beta * st.phi0a[i];
    st.phi1[i] = t;
    ss = ss + t * t;
  }
  st.beta = std::sqrt(ss);
  for (std::size_t i = 0; i < n; ++i) {
    st.phi0a[i] = st.phi0[i];
    st.phi0[i] = st.phi1[i] / st.beta;
  }
  return st;
}

Step step_with_ops(Step st, const Vec& vpot) {
  const int n = static_cast<int>(st.phi0.size());
  // The order is fixed: sum2 needs the product that part2 leaves in phi1, sum3 needs the new alpha
  // with the old beta, and part1 needs the new beta.
  part2(n, st.phi1, st.phi0, vpot);
  sum1(n, st.phi0, st.sk);
  sum2(n, st.phi1, st.phi0, st.phi0a, st.alpha, st.beta);
  double ss = 0.0;
  sum3(n, st.phi1, st.phi0, st.phi0a, st.alpha, st.beta, ss);
  st.beta = std::sqrt(ss);
  part1(n, st.phi1, st.phi0, st.phi0a, st.beta);
  return st;
}

TEST(RecursionOps, ThreeStepsOfTheRecursionMatchTheHandWrittenStepBitForBit) {
  // Components of mixed sign and magnitude, so that any reordering of a sum or a
  // fused multiply-add would show in the last bits.
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  const int n = 37;
  Vec vpot(n), phi0(n);
  // The exponent runs from -4 to 4, so magnitudes are scaled by factors between 1/16 and 16.
  for (auto& v : vpot) v = std::ldexp(u(rng), static_cast<int>(rng() % 9) - 4);
  double norm = 0.0;
  for (auto& v : phi0) {
    v = u(rng);
    norm += v * v;
  }
  for (auto& v : phi0) v /= std::sqrt(norm);

  // With beta and phi0a zero, the first step has no contribution from a previous vector.
  Step hand{phi0, Vec(n, 0.0), Vec(n, 0.0), 0.0, 0.0, 0.0};
  Step ops = hand;
  for (int k = 1; k <= 3; ++k) {
    hand = step_by_hand(hand, vpot);
    ops = step_with_ops(ops, vpot);
    SCOPED_TRACE(k);
    expect_same_bits(ops.sk, hand.sk, "sk");
    expect_same_bits(ops.alpha, hand.alpha, "alpha");
    expect_same_bits(ops.beta, hand.beta, "beta");
    expect_same_bits(ops.phi0, hand.phi0, "phi0");
    expect_same_bits(ops.phi0a, hand.phi0a, "phi0a");
    expect_same_bits(ops.phi1, hand.phi1, "phi1");
  }
  // Equal bit patterns would also accept a NaN on both sides; this comparison fails for NaN and
  // for a recursion that has collapsed to zero.
  EXPECT_GT(hand.beta, 0.0);
}

}  // namespace
}  // namespace wexla
