/*
 * Expands the two diagonals of a symmetric tridiagonal matrix into a full one and diagonalises it
 * by plane rotations. jacobi_eigen works on its own copy of the matrix and applies the same
 * rotations to an identity matrix, whose columns thereby become the eigenvectors. The pairs are
 * put in ascending order only at the end.
 */
#pragma once
// Dense reference for the tridiagonal eigen tests: cyclic Jacobi on the full
// symmetric matrix, independent of any QL code.
#include <cmath>
#include <vector>

namespace wexla::testing {

struct DenseEigen {
  std::vector<double> values;               // ascending
  std::vector<std::vector<double>> vectors;  // vectors[i] belongs to values[i], unit length
};

// Dense matrix of order n from d(1..n) and e(2..n) (e(1) ignored).
inline std::vector<std::vector<double>> dense_tridiagonal(const std::vector<double>& d, const std::vector<double>& e) {
  const std::size_t n = d.size();
  std::vector<std::vector<double>> a(n, std::vector<double>(n, 0.0));
  for (std::size_t i = 0; i < n; ++i) a[i][i] = d[i];
  // e[k] couples rows k - 1 and k counted from 0, so e[0] is never read: d = {1, 2}, e = {9, 0.5}
  // gives {{1, 0.5}, {0.5, 2}}.
  for (std::size_t k = 1; k < n; ++k) a[k - 1][k] = a[k][k - 1] = e[k];
  return a;
}

inline DenseEigen jacobi_eigen(std::vector<std::vector<double>> a) {
  const std::size_t n = a.size();
  std::vector<std::vector<double>> v(n, std::vector<double>(n, 0.0));
  for (std::size_t i = 0; i < n; ++i) v[i][i] = 1.0;
  for (int sweep = 0; sweep < 100; ++sweep) {
    double off = 0.0;
    for (std::size_t p = 0; p < n; ++p)
      for (std::size_t q = p + 1; q < n; ++q) off += a[p][q] * a[p][q];
    // The exact test can be met because squares of tiny entries underflow to zero. The sweep limit
    // ends the loop for a matrix that never gets there, such as one holding a NaN.
    if (off == 0.0) break;
    for (std::size_t p = 0; p < n; ++p) {
      for (std::size_t q = p + 1; q < n; ++q) {
        if (a[p][q] == 0.0) continue;
        const double theta = (a[q][q] - a[p][p]) / (2.0 * a[p][q]);
        // The smaller root of t * t + 2 * theta * t - 1 = 0 keeps the angle within 45 degrees. For
        // {{2, 1}, {1, 2}} theta is 0, t is 1, and the diagonal becomes 1 and 3.
        const double t = (theta >= 0 ? 1.0 : -1.0) / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
        const double c = 1.0 / std::sqrt(t * t + 1.0), s = t * c;
        for (std::size_t k = 0; k < n; ++k) {
          const double akp = a[k][p], akq = a[k][q];
          a[k][p] = c * akp - s * akq;
          a[k][q] = s * akp + c * akq;
        }
        for (std::size_t k = 0; k < n; ++k) {
          const double apk = a[p][k], aqk = a[q][k];
          a[p][k] = c * apk - s * aqk;
          a[q][k] = s * apk + c * aqk;
        }
        for (std::size_t k = 0; k < n; ++k) {
          const double vkp = v[k][p], vkq = v[k][q];
          v[k][p] = c * vkp - s * vkq;
          v[k][q] = s * vkp + c * vkq;
        }
      }
    }
  }
  DenseEigen out;
  std::vector<std::size_t> order(n);
  for (std::size_t i = 0; i < n; ++i) order[i] = i;
  // Only indices are sorted, so a[i][i] and column i of v stay paired.
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = i + 1; j < n; ++j)
      if (a[order[j]][order[j]] < a[order[i]][order[i]]) std::swap(order[i], order[j]);
  for (std::size_t i : order) {
    out.values.push_back(a[i][i]);
    std::vector<double> col(n);
    for (std::size_t k = 0; k < n; ++k) col[k] = v[k][i];
    out.vectors.push_back(col);
  }
  return out;
}

}  // namespace wexla::testing
