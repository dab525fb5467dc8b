#include "dvr/tql.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "common/col_major.h"
#include "common/fatal.h"

namespace wexla {
namespace {

constexpr double kEps = std::numeric_limits<double>::epsilon();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A square column-major matrix with a leading dimension of its own.
struct Matrix {
  Matrix(int n_, int ld_) : n(n_), ld(ld_), data(static_cast<std::size_t>(ld_) * n_, 0.0) {}
  double& operator()(int i, int j) { return data[(i - 1) + static_cast<std::size_t>(ld) * (j - 1)]; }
  int n, ld;
  std::vector<double> data;
};

struct Result {
  Matrix z;
  std::vector<double> d;
};

Result solve(Matrix a) {
  std::vector<double> d(a.n), e(a.n);
  tql(a.ld, a.n, a.data, d, e);
  return {std::move(a), std::move(d)};
}

// Symmetric matrix with eigenvalues `lambda` and random eigenvectors: Q diag Q^T
// with Q a product of three random reflections.
Matrix with_eigenvalues(const std::vector<double>& lambda, int ld, std::mt19937_64& rng) {
  const int n = static_cast<int>(lambda.size());
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  Matrix q(n, n);
  for (int i = 1; i <= n; ++i) q(i, i) = 1.0;
  for (int r = 0; r < 3; ++r) {
    std::vector<double> v(n);
    double vv = 0.0;
    for (double& x : v) {
      x = u(rng);
      vv += x * x;
    }
    for (int i = 1; i <= n; ++i) {  // q = q (I - 2 v v^T / v^T v)
      double s = 0.0;
      for (int k = 1; k <= n; ++k) s += q(i, k) * v[k - 1];
      for (int k = 1; k <= n; ++k) q(i, k) -= 2.0 * s * v[k - 1] / vv;
    }
  }
  Matrix a(n, ld);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) {
      double s = 0.0;
      for (int k = 1; k <= n; ++k) s += q(i, k) * lambda[k - 1] * q(j, k);
      a(i, j) = s;
    }
  for (int j = 1; j <= n; ++j)  // exactly symmetric
    for (int i = j + 1; i <= n; ++i) a(j, i) = a(i, j);
  return a;
}

double frobenius(Matrix& a) {
  double s = 0.0;
  for (int j = 1; j <= a.n; ++j)
    for (int i = 1; i <= a.n; ++i) s += a(i, j) * a(i, j);
  return std::sqrt(s);
}

// ||A Z - Z D|| / ||A|| and ||Z^T Z - I||, Frobenius norms.
struct Quality {
  double residual, orthogonality;
};

Quality quality(Matrix a, Result& r) {
  const int n = a.n;
  double res = 0.0, orth = 0.0;
  for (int j = 1; j <= n; ++j) {
    for (int i = 1; i <= n; ++i) {
      double az = 0.0, ztz = 0.0;
      for (int k = 1; k <= n; ++k) {
        az += a(i, k) * r.z(k, j);
        ztz += r.z(k, i) * r.z(k, j);
      }
      const double ri = az - r.z(i, j) * r.d[j - 1];
      const double oi = ztz - (i == j ? 1.0 : 0.0);
      res += ri * ri;
      orth += oi * oi;
    }
  }
  const double norm = frobenius(a);
  return {norm == 0.0 ? std::sqrt(res) : std::sqrt(res) / norm, std::sqrt(orth)};
}

struct QualityCase {
  std::string name;
  std::function<Matrix(std::mt19937_64&)> make;
};

std::vector<QualityCase> quality_cases() {
  return {
      {"random",
       [](std::mt19937_64& rng) {
         std::uniform_real_distribution<double> u(-1.0, 1.0);
         Matrix a(60, 64);
         for (int j = 1; j <= 60; ++j)
           for (int i = j; i <= 60; ++i) a(i, j) = a(j, i) = u(rng);
         return a;
       }},
      {"graded",
       [](std::mt19937_64& rng) {
         // Eight decades: tred2 skips reflections of squared length <= 1e-20
         // (absolute), so elements below about 1e-10 would be dropped.
         std::uniform_real_distribution<double> u(0.5, 1.0);
         Matrix a(40, 40);
         for (int j = 1; j <= 40; ++j)
           for (int i = j; i <= 40; ++i) a(i, j) = a(j, i) = u(rng) * std::pow(10.0, -0.1 * (i + j));
         return a;
       }},
      {"clustered",
       [](std::mt19937_64& rng) {
         std::vector<double> lambda;
         for (int k = 0; k < 20; ++k) lambda.push_back(1.0 + k * 1e-13);
         for (int k = 0; k < 10; ++k) lambda.push_back(-2.0 - k * 1e-9);
         lambda.push_back(5.0);
         return with_eigenvalues(lambda, 33, rng);
       }},
      {"tridiagonal",
       [](std::mt19937_64& rng) {
         std::uniform_real_distribution<double> u(-1.0, 1.0);
         Matrix a(50, 50);
         for (int i = 1; i <= 50; ++i) {
           a(i, i) = u(rng);
           if (i > 1) a(i, i - 1) = a(i - 1, i) = u(rng);
         }
         return a;
       }},
      {"all zero", [](std::mt19937_64&) { return Matrix(25, 30); }},
  };
}

// The rotations keep Z orthogonal to 30 n eps. The residual is bounded by the
// convergence test instead: an off-diagonal element is dropped once below
// 1e-12 (|d| + |e|), which exceeds n eps for every n below about 4500, so the
// bound is 30 n eps plus twice that tolerance.
TEST(Tql, ResidualAndOrthogonalityAreAtWorkingPrecision) {
  std::mt19937_64 rng(20240607);
  for (const QualityCase& c : quality_cases()) {
    SCOPED_TRACE(c.name);
    const Matrix a = c.make(rng);
    Result r = solve(a);
    for (int k = 1; k < a.n; ++k) EXPECT_LE(r.d[k - 1], r.d[k]) << k;
    const Quality q = quality(a, r);
    EXPECT_LT(q.residual, 30.0 * a.n * kEps + 2e-12);
    EXPECT_LT(q.orthogonality, 30.0 * a.n * kEps);
  }
}

TEST(Tql, SingleElement) {
  Matrix a(1, 3);
  a(1, 1) = -2.5;
  a.data[1] = a.data[2] = 7.0;  // outside the 1 x 1 block
  Result r = solve(a);
  EXPECT_EQ(r.d[0], -2.5);
  EXPECT_EQ(r.z(1, 1), 1.0);
  EXPECT_EQ(r.z.data[1], 7.0);
  EXPECT_EQ(r.z.data[2], 7.0);
}

// A diagonal matrix needs no iteration: the eigenvalues are its diagonal
// sorted, and the eigenvectors the matching columns of the identity. The sort
// swaps the first smallest remaining value into place, so equal values keep
// their order only as far as the swaps leave it (last row).
TEST(Tql, DiagonalMatrixGivesThePermutationOfTheSelectionSort) {
  struct Case {
    std::vector<double> diagonal;
    std::vector<int> source;  // column j of the result is unit vector source[j]
  };
  const Case cases[] = {
      {{3.0, -1.0, 2.0, 0.5}, {2, 4, 3, 1}},
      {{3.0, 1.0, 1.0}, {2, 3, 1}},  // the first of equal minima is taken
      {{1.0, 1.0, 1.0}, {1, 2, 3}},
      {{2.0, 1.0, 2.0, 1.0}, {2, 4, 3, 1}},
  };
  for (const Case& c : cases) {
    const int n = static_cast<int>(c.diagonal.size());
    Matrix a(n, n);
    for (int i = 1; i <= n; ++i) a(i, i) = c.diagonal[i - 1];
    Result r = solve(a);
    for (int j = 1; j <= n; ++j) {
      EXPECT_EQ(r.d[j - 1], c.diagonal[c.source[j - 1] - 1]) << "eigenvalue " << j;
      for (int i = 1; i <= n; ++i) EXPECT_EQ(r.z(i, j), i == c.source[j - 1] ? 1.0 : 0.0) << i << "," << j;
    }
  }
}

TEST(Tql, UpperTriangleIsNeverRead) {
  std::mt19937_64 rng(5);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  Matrix full(30, 32), lower(30, 32);
  for (int j = 1; j <= 30; ++j)
    for (int i = j; i <= 30; ++i) full(i, j) = full(j, i) = lower(i, j) = u(rng);
  for (int j = 2; j <= 30; ++j)
    for (int i = 1; i < j; ++i) lower(i, j) = kNaN;
  Result a = solve(full), b = solve(lower);
  EXPECT_EQ(a.d, b.d);
  for (int j = 1; j <= 30; ++j)
    for (int i = 1; i <= 30; ++i) ASSERT_EQ(a.z(i, j), b.z(i, j)) << i << "," << j;
}

TEST(Tql, ElementsOutsideTheBlockAreLeftAlone) {
  std::mt19937_64 rng(9);
  Matrix a = with_eigenvalues({1.0, 2.0, 3.0, 4.0, 5.0}, 8, rng);
  for (int j = 1; j <= 5; ++j)
    for (int i = 6; i <= 8; ++i) a(i, j) = -9.0;
  Result r = solve(a);
  for (int j = 1; j <= 5; ++j)
    for (int i = 6; i <= 8; ++i) EXPECT_EQ(r.z(i, j), -9.0);
}

// A finite matrix that defeats 50 shifted QL iterations is not practical to
// construct (the shift makes the iteration converge for every finite input we
// tried, including graded, denormal and overflowing ones); a NaN reaching the
// iteration never becomes negligible and must end in the stop.
TEST(Tql, UnconvergedEigenvalueStopsWithFail) {
  struct Case {
    const char* name;
    int row, col;  // where the NaN goes (lower triangle)
    bool tridiagonal;
  };
  const Case cases[] = {{"NaN on the sub-diagonal", 3, 2, true}, {"NaN in a dense matrix", 4, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Matrix a(5, 5);
    for (int j = 1; j <= 5; ++j)
      for (int i = j; i <= 5; ++i)
        if (!c.tridiagonal || i - j <= 1) a(i, j) = 1.0 / (i + j);
    a(c.row, c.col) = kNaN;
    try {
      solve(a);
      ADD_FAILURE() << "no stop";
    } catch (const Fatal& f) {
      EXPECT_EQ(f.line(), "STOP   FAIL");
      EXPECT_EQ(f.status(), kStopStatus);
    }
  }
}

}  // namespace
}  // namespace wexla
