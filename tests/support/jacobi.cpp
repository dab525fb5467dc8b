/*
 * Diagonalises a symmetric matrix by sweeps of plane rotations, applied to the matrix and gathered
 * in z, whose columns become the eigenvectors. The sweeps leave the eigenvalues unordered on the
 * diagonal, so a final pass sorts them and copies the columns to match.
 */
#include "tests/support/jacobi.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "common/col_major.h"

namespace wexla::testing {

DenseEigen jacobi_eigen(std::vector<double> storage, int n) {
  const ColMajorView<double> a(std::span<double>(storage), n);
  std::vector<double> z_storage(static_cast<std::size_t>(n) * n, 0.0);
  const ColMajorView<double> z(std::span<double>(z_storage), n);
  for (int i = 1; i <= n; ++i) z(i, i) = 1.0;

  double total = 0.0;
  for (const double x : storage) total += x * x;
  for (int sweep = 0; sweep < 100; ++sweep) {
    double off = 0.0;
    for (int j = 1; j <= n; ++j)
      for (int i = 1; i <= n; ++i)
        if (i != j) off += a(i, j) * a(i, j);
    // Both sides are sums of squares, so 1e-36 here is 1e-18 on the norm. The total is taken once,
    // since rotations preserve it; a zero matrix stops at once with 0 <= 0.
    if (off <= 1e-36 * total) break;
    for (int p = 1; p < n; ++p) {
      for (int q = p + 1; q <= n; ++q) {
        const double apq = a(p, q);
        if (apq == 0.0) continue;
        // The rotation in the (p, q) plane that zeroes a(p, q), by the smaller root t.
        const double theta = (a(q, q) - a(p, p)) / (2.0 * apq);
        // Equal diagonal entries give theta = 0 and t = 1: for 2, 2 with a(p, q) = 1, c = s =
        // 0.707 and the diagonal becomes 1, 3.
        const double t = (theta >= 0.0 ? 1.0 : -1.0) / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
        const double c = 1.0 / std::sqrt(t * t + 1.0);
        const double s = t * c;
        for (int k = 1; k <= n; ++k) {
          const double akp = a(k, p), akq = a(k, q);
          a(k, p) = c * akp - s * akq;
          a(k, q) = s * akp + c * akq;
        }
        // The rows are turned after the columns and read their updated values; both passes are
        // needed to keep the matrix symmetric and its eigenvalues unchanged.
        for (int k = 1; k <= n; ++k) {
          const double apk = a(p, k), aqk = a(q, k);
          a(p, k) = c * apk - s * aqk;
          a(q, k) = s * apk + c * aqk;
        }
        // Exact zeros replace the rounding residue of the two passes.
        a(p, q) = a(q, p) = 0.0;
        for (int k = 1; k <= n; ++k) {
          const double zkp = z(k, p), zkq = z(k, q);
          z(k, p) = c * zkp - s * zkq;
          z(k, q) = s * zkp + c * zkq;
        }
      }
    }
  }

  std::vector<int> order(n);
  std::iota(order.begin(), order.end(), 1);
  // Only the 1-based indices are sorted, so a and z stay matched; equal eigenvalues keep their
  // column order.
  std::stable_sort(order.begin(), order.end(), [&](int i, int j) { return a(i, i) < a(j, j); });
  DenseEigen out;
  out.n = n;
  out.vectors.resize(z_storage.size());
  const ColMajorView<double> v(std::span<double>(out.vectors), n);
  for (int k = 1; k <= n; ++k) {
    out.values.push_back(a(order[k - 1], order[k - 1]));
    for (int i = 1; i <= n; ++i) v(i, k) = z(i, order[k - 1]);
  }
  return out;
}

std::vector<double> dense_tridiagonal(const std::vector<double>& d, const std::vector<double>& e) {
  const int n = static_cast<int>(d.size());
  std::vector<double> storage(static_cast<std::size_t>(n) * n, 0.0);
  const ColMajorView<double> a(std::span<double>(storage), n);
  for (int i = 1; i <= n; ++i) a(i, i) = d[i - 1];
  for (int k = 2; k <= n; ++k) a(k - 1, k) = a(k, k - 1) = e[k - 1];
  return storage;
}

}  // namespace wexla::testing
