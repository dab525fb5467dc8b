#include "angular/legendre.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace wexla {
namespace {

constexpr double kSentinel = -12345.0;

struct Quadrature {
  std::vector<double> x, w;
};

// Gauss-Legendre rule of order n by Newton's method on P_n (independent of the
// library): exact for polynomials of degree up to 2n - 1.
Quadrature gauss_legendre(int n) {
  Quadrature q{std::vector<double>(n), std::vector<double>(n)};
  for (int i = 0; i < n; ++i) {
    double x = std::cos(M_PI * (i + 0.75) / (n + 0.5));
    double dp = 0.0;
    for (int it = 0; it < 100; ++it) {
      double p0 = 1.0, p1 = x;
      for (int k = 2; k <= n; ++k) {
        const double p2 = ((2.0 * k - 1.0) * x * p1 - (k - 1.0) * p0) / k;
        p0 = p1;
        p1 = p2;
      }
      dp = n * (x * p1 - p0) / (x * x - 1.0);
      const double dx = p1 / dp;
      x -= dx;
      if (std::fabs(dx) < 1e-16) break;
    }
    q.x[i] = x;
    q.w[i] = 2.0 / ((1.0 - x * x) * dp * dp);
  }
  return q;
}

struct ValuesAt037 {
  int m;
  double p[4];
};

// p(0..3) = (-1)^m Pbar_{m..m+3}^m(0.37).
const ValuesAt037 kSylm037[] = {
    {0, {0.7071067811865475, 0.4531556024148879, -0.46588255628430647, -0.801402210314443}},
    {1, {-0.8045650999142331, -0.6656530346208901, 0.23744584812087943, 0.8322532099529831}},
    {2, {0.8356929815279055, 0.8180832465642252, -0.0301795973687058, -0.7994665306465094}},
    {3, {-0.8385919863393976, -0.9308371048367314, -0.16138464068569652, 0.7237763864380777}},
};

TEST(Sylm, ValuesAtPoint37IncludeThePhase) {
  for (const auto& c : kSylm037) {
    std::vector<double> p(5, kSentinel);
    sylm(300, 3, c.m, 0.37, p);
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(p[k], c.p[k], 4e-16) << "m = " << c.m << ", k = " << k;
    EXPECT_EQ(p[4], kSentinel) << "m = " << c.m << ": wrote past degree m + n";
  }
}

TEST(Sylm, AtThePolesOrderZeroIsSqrtOfDegreeFactorAndHigherOrdersVanish) {
  for (const double x : {1.0, -1.0}) {
    for (int m = 0; m <= 4; ++m) {
      std::vector<double> p(7);
      sylm(300, 6, m, x, p);
      for (int k = 0; k <= 6; ++k) {
        // Pbar_l^0(+-1) = (+-1)^l sqrt((2l + 1)/2).
        const double expected = m == 0 ? std::pow(x, k) * std::sqrt((2.0 * k + 1.0) / 2.0) : 0.0;
        EXPECT_NEAR(p[k], expected, 1e-14) << "x = " << x << ", m = " << m << ", k = " << k;
      }
    }
  }
}

TEST(Sylm, BelowOneOffsetStillWritesTheFirstTwoValuesAndNothingMore) {
  for (const int n : {0, -1}) {
    std::vector<double> p(3, kSentinel);
    sylm(300, n, 1, 0.37, p);
    EXPECT_NEAR(p[0], -0.8045650999142331, 4e-16) << "n = " << n;
    EXPECT_NEAR(p[1], -0.6656530346208901, 4e-16) << "n = " << n;
    EXPECT_EQ(p[2], kSentinel) << "n = " << n;
  }
}

TEST(Nlp, ValuesAtPoint37HaveNoPhase) {
  struct Case {
    int M;
    double out[3];
  };
  const Case cases[] = {
      {1, {0.8045650999142331, 0.6656530346208902, -0.23744584812087932}},
      {3, {0.8385919863393974, 0.9308371048367309, 0.1613846406856961}},
  };
  for (const auto& c : cases) {
    std::vector<double> out(4, kSentinel);
    nlp(120, 3, 0.37, out, c.M);
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(out[j], c.out[j], 4e-16) << "M = " << c.M << ", j = " << j;
    EXPECT_EQ(out[3], kSentinel) << "M = " << c.M << ": wrote more than n values";
  }
}

// Both routines against each other: the same functions up to the phase (-1)^M,
// reached by different paths (closed form against order stepping), for every
// order nlp offers, up to the highest degree. Away from the poles, where the order
// step keeps its accuracy.
TEST(Nlp, AgreesWithSylmUpToThePhaseForEveryOrderAndDegree) {
  for (const double x : {-0.8, -0.37, 0.0, 0.05, 0.6, 0.8}) {
    for (int M = 0; M <= 7; ++M) {
      const int n = 121 - M;
      std::vector<double> a(n), b(n + 1);
      nlp(120, n, x, a, M);
      sylm(300, n, M, x, b);
      const double phase = M % 2 == 0 ? 1.0 : -1.0;
      for (int j = 0; j < n; ++j)
        ASSERT_NEAR(a[j], phase * b[j], 1e-13 * (1.0 + std::fabs(b[j])))
            << "x = " << x << ", M = " << M << ", j = " << j;
    }
  }
}

TEST(Nlp, AtThePolesOrdersZeroAndOneAreFinite) {
  for (const double x : {1.0, -1.0}) {
    std::vector<double> p0(121), p1(120);
    nlp(120, 121, x, p0, 0);
    nlp(120, 120, x, p1, 1);
    for (int l = 0; l <= 120; ++l)
      EXPECT_NEAR(p0[l], std::pow(x, l) * std::sqrt((2.0 * l + 1.0) / 2.0), 1e-12) << "x = " << x << ", l = " << l;
    for (int j = 0; j < 120; ++j) EXPECT_EQ(p1[j], 0.0) << "x = " << x << ", j = " << j;
  }
}

TEST(Nlp, LargerTableAndZeroCountGiveTheSameOrNothing) {
  std::vector<double> a(10), b(10);
  nlp(120, 10, 0.37, a, 5);
  nlp(400, 10, 0.37, b, 5);
  EXPECT_EQ(a, b);
  std::vector<double> none(2, kSentinel);
  nlp(120, 0, 0.37, none, 5);
  EXPECT_EQ(none, std::vector<double>(2, kSentinel));
}

// Integral of Pbar_l^m Pbar_l'^m over [-1, 1] is the Kronecker delta. The products
// are polynomials of degree l + l', integrated exactly by a 64-point rule whose
// outer points lie close to the poles (1 - x = 7e-4): nlp is checked there only
// for the orders whose accuracy holds up (see legendre.h).
TEST(Normalisation, GaussLegendreQuadratureGivesOrthonormalFunctions) {
  const Quadrature q = gauss_legendre(64);
  const int npts = static_cast<int>(q.x.size());
  for (const int m : {0, 1, 2, 3, 5, 7}) {
    const bool check_nlp = m <= 3;
    const int n = 50;  // degrees m .. m + 49 <= 56, so l + l' <= 112 < 128
    std::vector<std::vector<double>> by_sylm(npts, std::vector<double>(n + 1));
    std::vector<std::vector<double>> by_nlp(npts, std::vector<double>(n));
    for (int i = 0; i < npts; ++i) {
      sylm(300, n, m, q.x[i], by_sylm[i]);
      nlp(120, n, q.x[i], by_nlp[i], m);
    }
    for (const int k : {0, 1, 2, 10, 49}) {
      for (const int k2 : {0, k, 49}) {
        double s = 0.0, t = 0.0;
        for (int i = 0; i < npts; ++i) {
          s += q.w[i] * by_sylm[i][k] * by_sylm[i][k2];
          t += q.w[i] * by_nlp[i][k] * by_nlp[i][k2];
        }
        const double expected = k == k2 ? 1.0 : 0.0;
        EXPECT_NEAR(s, expected, 1e-12) << "sylm m = " << m << ", degrees " << m + k << ", " << m + k2;
        if (check_nlp) {
          EXPECT_NEAR(t, expected, 1e-12) << "nlp m = " << m << ", degrees " << m + k << ", " << m + k2;
        }
      }
    }
  }
}

}  // namespace
}  // namespace wexla
