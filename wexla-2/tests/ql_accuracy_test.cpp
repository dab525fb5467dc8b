// The carried-row QL sweep against a dense Jacobi reference, on tridiagonal
// matrices of the kinds that stress it: random, graded, glued Wilkinson blocks,
// repeated eigenvalues, a Lanczos matrix full of near-copies.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/support/jacobi.h"
#include "wexla-2/imtql1.h"
#include "wexla-2/rst1nx.h"
#include "wexla-2/tests/lanczos_like.h"

namespace wexla {
namespace {

constexpr double kEps = 2.220446049250313e-16;

struct Matrix {
  std::string name;
  std::vector<double> d, e;  // e(1) unused
};

Matrix random_matrix(int n) {
  testing::Lcg rng(1);
  Matrix m{"random", std::vector<double>(n), std::vector<double>(n, 0.0)};
  for (int i = 0; i < n; ++i) m.d[i] = 2 * rng.next() - 1;
  for (int i = 1; i < n; ++i) m.e[i] = 2 * rng.next() - 1;
  return m;
}

Matrix graded_matrix(int n) {
  Matrix m{"graded", std::vector<double>(n), std::vector<double>(n, 0.0)};
  for (int i = 0; i < n; ++i) m.d[i] = std::pow(10.0, -0.5 * i);
  for (int i = 1; i < n; ++i) m.e[i] = std::pow(10.0, -0.5 * i - 0.25);
  return m;
}

// Wilkinson's W21+ (diagonal |11 - i|, couplings 1) three times, glued by 1e-10:
// pairs of eigenvalues agreeing to 14 digits.
Matrix glued_wilkinson() {
  Matrix m{"glued Wilkinson", {}, {}};
  for (int block = 0; block < 3; ++block) {
    for (int i = 1; i <= 21; ++i) {
      m.d.push_back(std::fabs(11.0 - i));
      m.e.push_back(i == 1 ? (block == 0 ? 0.0 : 1e-10) : 1.0);
    }
  }
  return m;
}

// Two identical uncoupled blocks and a repeated diagonal: exact repeats.
Matrix repeated_eigenvalues() {
  Matrix m{"repeated eigenvalues", {}, {}};
  for (int block = 0; block < 2; ++block) {
    for (int i = 0; i < 8; ++i) {
      m.d.push_back(i % 2 == 0 ? 1.0 : -1.0);
      m.e.push_back(i == 0 ? 0.0 : 0.5);
    }
  }
  for (int i = 0; i < 6; ++i) {
    m.d.push_back(2.0);
    m.e.push_back(0.0);
  }
  return m;
}

// 60 Lanczos steps on 12 values: every eigenvalue converges, then comes back as
// near-copies because the Lanczos vectors lose orthogonality.
Matrix lanczos_copies() {
  const auto t = testing::lanczos_on_diagonal({-2, -1.5, -1, 0, 0.1, 0.2, 0.25, 1, 2, 3, 5, 8}, 60, 9);
  return {"Lanczos near-copies", t.d, t.e};
}

std::vector<Matrix> matrices() {
  return {random_matrix(40), graded_matrix(30), glued_wilkinson(), repeated_eigenvalues(), lanczos_copies()};
}

double max_abs(const std::vector<double>& d, const std::vector<double>& e) {
  double s = 0.0;
  for (std::size_t i = 0; i < d.size(); ++i) s = std::max(s, std::fabs(d[i]) + 2 * std::fabs(e[i]));
  return s;
}

// Carries all n unit vectors (columns 1 and 2 are e_1 and e_n, columns 3.. are
// e_2..e_{n-1}), so that row i of z is the whole i-th eigenvector.
struct FullRows {
  std::vector<double> values;
  std::vector<std::vector<double>> vectors;
};

FullRows carry_all_unit_vectors(const Matrix& m) {
  const int n = static_cast<int>(m.d.size());
  auto d = m.d, e = m.e;
  std::vector<double> zs(static_cast<std::size_t>(n) * n, 0.0);
  ColMajorView<double> z(std::span<double>(zs), n);
  for (int k = 2; k <= n - 1; ++k) z(k, k + 1) = 1.0;
  EXPECT_EQ(rst1nx(n, n, d, e, 1, n - 2, z), 0);
  FullRows out{d, {}};
  for (int i = 1; i <= n; ++i) {
    std::vector<double> q(n);
    q[0] = z(i, 1);
    q[n - 1] = z(i, 2);
    for (int k = 2; k <= n - 1; ++k) q[k - 1] = z(i, k + 1);
    out.vectors.push_back(q);
  }
  return out;
}

TEST(QlAccuracy, EigenvaluesMatchTheDenseReference) {
  for (const auto& m : matrices()) {
    const int n = static_cast<int>(m.d.size());
    const auto ref = testing::jacobi_eigen(testing::dense_tridiagonal(m.d, m.e), n);
    const double tol = 8 * n * kEps * max_abs(m.d, m.e);
    auto d = m.d, e = m.e;
    std::vector<double> zs(3 * n, 0.0);
    ASSERT_EQ(rst1nx(n, n, d, e, 1, 1, ColMajorView<double>(std::span<double>(zs), n)), 0);
    auto d1 = m.d, e1 = m.e;
    ASSERT_EQ(imtql1(n, d1, e1), 0);
    for (int i = 0; i < n; ++i) {
      EXPECT_NEAR(d[i], ref.values[i], tol) << m.name << ", eigenvalue " << i + 1;
      EXPECT_EQ(d1[i], d[i]) << m.name << ": imtql1 and imtql2 differ at " << i + 1;
      if (i > 0) {
        EXPECT_LE(d[i - 1], d[i]) << m.name << ": not ascending at " << i + 1;
      }
    }
  }
}

TEST(QlAccuracy, CarriedRowsAreOrthonormalEigenvectors) {
  for (const auto& m : matrices()) {
    const int n = static_cast<int>(m.d.size());
    const double norm = max_abs(m.d, m.e);
    const auto rows = carry_all_unit_vectors(m);
    double worst_residual = 0.0, worst_orthogonality = 0.0;
    for (int i = 0; i < n; ++i) {
      const auto& q = rows.vectors[i];
      for (int k = 0; k < n; ++k) {
        double tq = m.d[k] * q[k];
        if (k > 0) tq += m.e[k] * q[k - 1];
        if (k + 1 < n) tq += m.e[k + 1] * q[k + 1];
        worst_residual = std::max(worst_residual, std::fabs(tq - rows.values[i] * q[k]));
      }
      for (int j = 0; j <= i; ++j) {
        double dot = 0.0;
        for (int k = 0; k < n; ++k) dot += q[k] * rows.vectors[j][k];
        worst_orthogonality = std::max(worst_orthogonality, std::fabs(dot - (i == j ? 1.0 : 0.0)));
      }
    }
    EXPECT_LT(worst_residual, 8 * n * kEps * norm) << m.name;
    EXPECT_LT(worst_orthogonality, 8 * n * kEps) << m.name;
  }
}

// The three numbers of wexla-2 (first component, last component, projection of
// a caller's vector) against the reference eigenvectors. Within a cluster of
// equal or nearly equal eigenvalues single eigenvectors are not defined, so the
// comparison is of sum over the cluster of x_a x_b, which is.
TEST(QlAccuracy, ThreeCarriedNumbersMatchTheReferenceProjections) {
  for (const auto& m : matrices()) {
    const int n = static_cast<int>(m.d.size());
    const double norm = max_abs(m.d, m.e);
    const auto ref = testing::jacobi_eigen(testing::dense_tridiagonal(m.d, m.e), n);
    testing::Lcg rng(4);
    std::vector<double> w(n);
    for (auto& x : w) x = rng.next() - 0.5;
    auto d = m.d, e = m.e;
    std::vector<double> zs(3 * n, 0.0);
    ColMajorView<double> z(std::span<double>(zs), n);
    for (int k = 1; k <= n; ++k) z(k, 3) = w[k - 1];
    ASSERT_EQ(rst1nx(n, n, d, e, 1, 1, z), 0);
    for (int first = 0; first < n;) {
      int last = first;
      while (last + 1 < n && ref.values[last + 1] - ref.values[last] < 1e-6 * norm) ++last;
      double got[3][3] = {}, want[3][3] = {};
      for (int i = first; i <= last; ++i) {
        const auto u = ref.vector(i);
        double proj = 0.0;
        for (int k = 0; k < n; ++k) proj += u[k] * w[k];
        const double x_ref[3] = {u[0], u[n - 1], proj};
        const double x_got[3] = {z(i + 1, 1), z(i + 1, 2), z(i + 1, 3)};
        for (int a = 0; a < 3; ++a)
          for (int b = 0; b < 3; ++b) {
            got[a][b] += x_got[a] * x_got[b];
            want[a][b] += x_ref[a] * x_ref[b];
          }
      }
      for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b)
          EXPECT_NEAR(got[a][b], want[a][b], 1e-8) << m.name << ", eigenvalues " << first + 1 << ".." << last + 1;
      first = last + 1;
    }
  }
}

}  // namespace
}  // namespace wexla
