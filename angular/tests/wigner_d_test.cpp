#include "angular/wigner_d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "angular/legendre.h"

namespace wexla {
namespace {

constexpr double kPi = std::numbers::pi;

// The accuracy of the header: the recursion's rounding grows as J^2 near the
// poles.
double tolerance(int J) { return 5e-15 + 6e-17 * J * J; }

// d^J(beta) with 1-based-free access d(M', M).
class Matrix {
public:
  Matrix(int J, double beta) : J_(J), size_(2 * J + 1), d_(static_cast<std::size_t>(size_) * size_) {
    wigner_d(J, beta, d_);
  }
  double operator()(int mp, int m) const { return d_[(mp + J_) + static_cast<std::size_t>(size_) * (m + J_)]; }
  int J() const { return J_; }
  const std::vector<double>& data() const { return d_; }

private:
  int J_, size_;
  std::vector<double> d_;
};

// The sum over t of the closed form, in long double: the reference for small J.
long double factorial_sum(int J, int mp, int m, long double beta) {
  auto f = [](int n) {
    long double r = 1;
    for (int i = 2; i <= n; ++i) r *= i;
    return r;
  };
  const long double c = std::cos(beta / 2), s = std::sin(beta / 2);
  long double sum = 0;
  for (int t = 0; t <= 2 * J; ++t) {
    const int a = J + m - t, b = mp - m + t, e = J - mp - t;
    if (a < 0 || b < 0 || e < 0) continue;
    const long double term = std::sqrt(f(J + mp) * f(J - mp) * f(J + m) * f(J - m)) / (f(a) * f(t) * f(b) * f(e)) *
                             std::pow(c, 2 * J + m - mp - 2 * t) * std::pow(s, mp - m + 2 * t);
    sum += (b % 2 == 0 ? term : -term);
  }
  return sum;
}

TEST(WignerD, KnownValuesAndTheFactorialSumAtSmallJ) {
  for (double beta : {0.0, 0.37, 1.2, kPi / 2, 2.6, kPi, -0.8}) {
    const double cb = std::cos(beta), sb = std::sin(beta);
    const Matrix d1(1, beta), d2(2, beta);
    EXPECT_NEAR(d1(1, 1), (1 + cb) / 2, 1e-15) << beta;
    EXPECT_NEAR(d1(1, 0), -sb / std::sqrt(2.0), 1e-15) << beta;
    EXPECT_NEAR(d1(1, -1), (1 - cb) / 2, 1e-15) << beta;
    EXPECT_NEAR(d1(0, 0), cb, 1e-15) << beta;
    EXPECT_NEAR(d1(0, 1), sb / std::sqrt(2.0), 1e-15) << beta;
    EXPECT_NEAR(d2(2, 1), -(1 + cb) * sb / 2, 1e-15) << beta;
    EXPECT_NEAR(d2(2, 0), std::sqrt(3.0 / 8.0) * sb * sb, 1e-15) << beta;
    EXPECT_NEAR(d2(1, 1), (1 + cb) * (2 * cb - 1) / 2, 1e-15) << beta;
    EXPECT_NEAR(d2(0, 0), (3 * cb * cb - 1) / 2, 1e-15) << beta;
    for (int J = 0; J <= 10; ++J) {
      const Matrix d(J, beta);
      for (int mp = -J; mp <= J; ++mp)
        for (int m = -J; m <= J; ++m)
          ASSERT_NEAR(d(mp, m), static_cast<double>(factorial_sum(J, mp, m, beta)), 2e-15)
              << "J " << J << " M' " << mp << " M " << m << " beta " << beta;
    }
  }
}

// Identity at beta = 0; at pi, (-1)^(J + M') on the antidiagonal; the column
// M = 0 is (-1)^M sqrt(2/(2J+1)) Pbar_J^M(cos beta), from sylm, to J = 100.
TEST(WignerD, EndsOfTheRangeAndTheLegendreColumn) {
  for (int J : {0, 1, 5, 33, 60, 100}) {
    const Matrix zero(J, 0.0), pi(J, kPi);
    for (int mp = -J; mp <= J; ++mp)
      for (int m = -J; m <= J; ++m) {
        ASSERT_NEAR(zero(mp, m), mp == m ? 1.0 : 0.0, tolerance(J)) << J;
        ASSERT_NEAR(pi(mp, m), mp == -m ? ((J + mp) % 2 == 0 ? 1.0 : -1.0) : 0.0, tolerance(J)) << J;
      }
    for (double beta : {0.004, 0.5, 1.9, 3.1}) {
      const Matrix d(J, beta);
      std::vector<double> p(J + 2);
      for (int m = 0; m <= J; ++m) {
        sylm(J + 1, J - m, m, std::cos(beta), p);
        const double expected = std::sqrt(2.0 / (2 * J + 1)) * p[J - m];
        ASSERT_NEAR(d(m, 0), expected, tolerance(J)) << "J " << J << " M " << m << " beta " << beta;
      }
    }
  }
}

// d is orthogonal and d(b) = d(b/2)^2 (a rotation twice by half the angle)
// to the accuracy of the header (the recursion's rounding grows as J^2 near
// the poles), the symmetries hold to the bit, and the form of arccos x is
// orthogonal too and agrees with the form of beta where x holds beta to
// rounding.
TEST(WignerD, OrthogonalComposesAndSymmetricToLargeJ) {
  for (int J : {1, 7, 20, 50, 60, 100}) {
    const int n = 2 * J + 1;
    for (double beta : {0.01, 0.7, 1.5, 2.3, 3.13, 3.14159}) {
      const Matrix d(J, beta), half(J, beta / 2);
      std::vector<double> from_cos(static_cast<std::size_t>(n) * n);
      wigner_d_cos(J, std::cos(beta), from_cos);
      auto c = [&](int mp, int m) { return from_cos[(mp + J) + static_cast<std::size_t>(n) * (m + J)]; };
      double orthogonality = 0.0, orthogonality_cos = 0.0, composition = 0.0, forms = 0.0;
      for (int a = -J; a <= J; ++a)
        for (int b = -J; b <= J; ++b) {
          double dd = 0.0, cc = 0.0, hh = 0.0;
          for (int m = -J; m <= J; ++m) {
            dd += d(a, m) * d(b, m);
            cc += c(a, m) * c(b, m);
            hh += half(a, m) * half(m, b);
          }
          orthogonality = std::max(orthogonality, std::abs(dd - (a == b ? 1.0 : 0.0)));
          orthogonality_cos = std::max(orthogonality_cos, std::abs(cc - (a == b ? 1.0 : 0.0)));
          composition = std::max(composition, std::abs(hh - d(a, b)));
          forms = std::max(forms, std::abs(c(a, b) - d(a, b)));
          ASSERT_EQ(d(a, b), ((a - b) % 2 == 0 ? 1.0 : -1.0) * d(b, a));
          ASSERT_EQ(d(a, b), d(-b, -a));
        }
      EXPECT_LT(orthogonality, tolerance(J)) << "J " << J << " beta " << beta;
      EXPECT_LT(orthogonality_cos, tolerance(J)) << "J " << J << " beta " << beta;
      EXPECT_LT(composition, tolerance(J)) << "J " << J << " beta " << beta;
      if (beta > 0.5 && beta < 2.5) {
        EXPECT_LT(forms, tolerance(J)) << "J " << J << " beta " << beta;
      }
    }
  }
}

}  // namespace
}  // namespace wexla
