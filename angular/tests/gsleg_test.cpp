#include "angular/gsleg.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "angular/legendre.h"
#include "common/fatal.h"

namespace wexla {
namespace {

constexpr double kSentinel = -777.0;
const double kR2 = 1.0 / std::sqrt(2.0);

// Caller storage for one call: x, t, u with leading dimension md, all preset to a
// sentinel so that what the call writes (and what it leaves) shows.
struct Call {
  Call(int md_, int n_in)
      : md(md_), n(n_in), x(std::max(n_in, 1) + 2, kSentinel), t(static_cast<std::size_t>(md_) * md_, kSentinel), u(t) {
  }
  void run(int m) { gsleg(md, n, x, t, m, u); }
  double& T(int i, int k) { return t[(i - 1) + static_cast<std::size_t>(md) * (k - 1)]; }
  double& U(int a, int j) { return u[(a - 1) + static_cast<std::size_t>(md) * (j - 1)]; }
  int md, n;
  std::vector<double> x, t, u;
};

struct Element {
  int i, k;
  double value;
};

struct Case {
  int n, m;
  std::vector<double> x;
  std::vector<Element> t;
  std::vector<std::vector<double>> u_rows;  // empty: not checked
};

TEST(Gsleg, SmallBasesGiveTheKnownPointsKineticMatrixAndSignFixedFunctions) {
  const double r37 = std::sqrt(3.0 / 7.0);
  // clang-format off
  const Case cases[] = {
      {1, 0, {0.0}, {{1, 1, 0.0}}, {{1.0}}},
      {1, 1, {0.0}, {{1, 1, 2.0}}, {{-1.0}}},
      {1, 3, {0.0}, {{1, 1, 12.0}}, {{-1.0}}},
      {2, 0, {-1 / std::sqrt(3.0), 1 / std::sqrt(3.0)},
       {{1, 1, 1.0}, {1, 2, -1.0}, {2, 1, -1.0}, {2, 2, 1.0}},
       {{kR2, kR2}, {-kR2, kR2}}},
      {2, 1, {-0.4472135954999579, 0.4472135954999579},
       {{1, 1, 4.0}, {1, 2, -2.0}, {2, 1, -2.0}, {2, 2, 4.0}},
       {{-kR2, -kR2}, {kR2, -kR2}}},
      {3, 1, {-r37, 0.0, r37}, {{1, 1, 20.0 / 3.0}, {2, 2, 20.0 / 3.0}}, {}},
      {4, 0, {-0.8611363115940526, -0.3399810435848563, 0.3399810435848563, 0.8611363115940526},
       {{1, 1, 4.087129070825}, {1, 2, -3.520519082959}, {2, 2, 5.912870929175}}, {}},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE("n = " + std::to_string(c.n) + ", m = " + std::to_string(c.m));
    Call call(6, c.n);
    call.run(c.m);
    ASSERT_EQ(call.n, c.n);
    for (int i = 0; i < c.n; ++i) EXPECT_NEAR(call.x[i], c.x[i], 1e-15) << "x(" << i + 1 << ")";
    for (const auto& el : c.t) EXPECT_NEAR(call.T(el.i, el.k), el.value, 1e-12) << "t(" << el.i << ", " << el.k << ")";
    for (std::size_t a = 0; a < c.u_rows.size(); ++a)
      for (std::size_t j = 0; j < c.u_rows[a].size(); ++j)
        EXPECT_NEAR(call.U(a + 1, j + 1), c.u_rows[a][j], 1e-15) << "u(" << a + 1 << ", " << j + 1 << ")";
  }
}

// The kinetic matrix is the operator l (l + 1) transformed to the point basis:
// its trace is the sum of the eigenvalues, it is exactly symmetric, and each point
// function (with the phase of sylm) is positive at its own point.
TEST(Gsleg, TraceSymmetryAndPositivityAtOwnPoint) {
  for (const int m : {0, 1, 2, 5, 7}) {
    for (const int n : {1, 2, 3, 7, 40}) {
      SCOPED_TRACE("n = " + std::to_string(n) + ", m = " + std::to_string(m));
      Call call(40, n);
      call.run(m);
      ASSERT_EQ(call.n, n);
      double trace = 0.0, expected = 0.0;
      for (int a = 1; a <= n; ++a) {
        trace += call.T(a, a);
        expected += (m + a - 1.0) * (m + a);
      }
      EXPECT_NEAR(trace, expected, 1e-12 * expected + 1e-14);
      std::vector<double> p(n + 1);
      for (int j = 1; j <= n; ++j) {
        for (int k = 1; k <= n; ++k) EXPECT_EQ(call.T(j, k), call.T(k, j));
        sylm(300, n, m, call.x[j - 1], p);
        double value = 0.0;
        for (int a = 1; a <= n; ++a) value += call.U(a, j) * p[a - 1];
        EXPECT_GT(value, 0.0) << "point " << j;
      }
    }
  }
}

// m = 0 gives the Gauss-Legendre rule: points, and weights 2 u(1, j)^2.
TEST(Gsleg, OrderZeroGivesTheGaussLegendreRule) {
  const double x5[] = {-0.9061798459386640, -0.5384693101056831, 0.0, 0.5384693101056831, 0.9061798459386640};
  const double w5[] = {0.2369268850561891, 0.4786286704993665, 0.5688888888888889, 0.4786286704993665,
                       0.2369268850561891};
  Call call(5, 5);
  call.run(0);
  for (int j = 1; j <= 5; ++j) {
    EXPECT_NEAR(call.x[j - 1], x5[j - 1], 1e-15) << j;
    EXPECT_NEAR(2.0 * call.U(1, j) * call.U(1, j), w5[j - 1], 1e-15) << j;
  }

  // The full capacity: every point a root of P_300 (Newton correction below 1e-14)
  // and the weights summing to 2.
  Call big(300, 300);
  big.run(0);
  ASSERT_EQ(big.n, 300);
  double wsum = 0.0;
  for (int j = 1; j <= 300; ++j) {
    const double x = big.x[j - 1];
    if (j > 1) {
      EXPECT_LT(big.x[j - 2], x);
    }
    double p0 = 1.0, p1 = x;
    for (int k = 2; k <= 300; ++k) {
      const double p2 = ((2.0 * k - 1.0) * x * p1 - (k - 1.0) * p0) / k;
      p0 = p1;
      p1 = p2;
    }
    const double dp = 300 * (x * p1 - p0) / (x * x - 1.0);
    EXPECT_LT(std::fabs(p1 / dp), 1e-14) << "point " << j << " = " << x;
    wsum += 2.0 * big.U(1, j) * big.U(1, j);
  }
  EXPECT_NEAR(wsum, 2.0, 1e-13);
}

// The persistent work matrices are rewritten by every call: a small basis after a
// large one gives the same bits as on its own, and only the leading block of the
// caller's t and u is written.
TEST(Gsleg, NoResultDependsOnAnEarlierCallAndOnlyTheLeadingBlockIsWritten) {
  Call alone(5, 3);
  alone.run(1);
  Call large(50, 50);
  large.run(4);
  Call after(5, 3);
  after.run(1);
  EXPECT_EQ(after.x, alone.x);
  EXPECT_EQ(after.t, alone.t);
  EXPECT_EQ(after.u, alone.u);
  for (int k = 1; k <= 5; ++k)
    for (int i = 1; i <= 5; ++i) {
      if (i <= 3 && k <= 3) continue;
      EXPECT_EQ(after.T(i, k), kSentinel) << i << ", " << k;
      EXPECT_EQ(after.U(i, k), kSentinel) << i << ", " << k;
    }
  EXPECT_EQ(after.x[3], kSentinel);
}

TEST(Gsleg, EmptyBasisGivesNoPoints) {
  for (const int n : {0, -4}) {
    Call call(3, n);
    call.run(0);
    EXPECT_EQ(call.n, 0);
    for (double v : call.x) EXPECT_EQ(v, kSentinel);
    for (double v : call.t) EXPECT_EQ(v, kSentinel);
    for (double v : call.u) EXPECT_EQ(v, kSentinel);
  }
}

std::string stop_line(Call& call, int m) {
  try {
    call.run(m);
  } catch (const Fatal& f) {
    EXPECT_EQ(f.status(), kStopStatus);
    return f.line();
  }
  return "no stop";
}

TEST(Gsleg, TooManyFunctionsStopsBeforeWritingAnything) {
  Call call(301, 301);
  EXPECT_EQ(stop_line(call, 0), "STOP  legm too small");
  EXPECT_EQ(call.n, 301);
  for (double v : call.x) EXPECT_EQ(v, kSentinel);
  for (double v : call.t) ASSERT_EQ(v, kSentinel);
  for (double v : call.u) ASSERT_EQ(v, kSentinel);
}

TEST(Gsleg, MorePointsThanTheCallerTakesStopsAfterWritingThePoints) {
  Call call(2, 3);
  EXPECT_EQ(stop_line(call, 1), "STOP  md too small");
  EXPECT_EQ(call.n, 3);
  const double r37 = std::sqrt(3.0 / 7.0);
  EXPECT_NEAR(call.x[0], -r37, 1e-15);
  EXPECT_NEAR(call.x[1], 0.0, 1e-15);
  EXPECT_NEAR(call.x[2], r37, 1e-15);
  for (double v : call.t) EXPECT_EQ(v, kSentinel);
  for (double v : call.u) EXPECT_EQ(v, kSentinel);
}

}  // namespace
}  // namespace wexla
