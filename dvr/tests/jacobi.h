#pragma once
// Cyclic Jacobi eigenvalue routine for the tests: a method independent of the
// Householder + QL solver under test, slow (n^3 per sweep) but very accurate.
#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace wexla::testing {

struct Eigen {
  std::vector<double> values;   // ascending
  std::vector<double> vectors;  // column k (column-major, n x n) belongs to values[k]
};

// `a` is the full symmetric n x n matrix, column-major.
inline Eigen jacobi(std::vector<double> a, int n) {
  auto at = [&](int i, int j) -> double& { return a[i + static_cast<std::size_t>(n) * j]; };
  std::vector<double> z(static_cast<std::size_t>(n) * n, 0.0);
  auto zt = [&](int i, int j) -> double& { return z[i + static_cast<std::size_t>(n) * j]; };
  for (int i = 0; i < n; ++i) zt(i, i) = 1.0;

  double total = 0.0;
  for (double x : a) total += x * x;
  for (int sweep = 0; sweep < 100; ++sweep) {
    double off = 0.0;
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i)
        if (i != j) off += at(i, j) * at(i, j);
    if (off <= 1e-36 * total) break;
    for (int p = 0; p < n - 1; ++p) {
      for (int q = p + 1; q < n; ++q) {
        const double apq = at(p, q);
        if (apq == 0.0) continue;
        // Rotation in the (p, q) plane that zeroes a(p, q): the smaller root t.
        const double theta = (at(q, q) - at(p, p)) / (2.0 * apq);
        const double t = (theta >= 0.0 ? 1.0 : -1.0) / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
        const double c = 1.0 / std::sqrt(t * t + 1.0);
        const double s = t * c;
        for (int k = 0; k < n; ++k) {
          const double akp = at(k, p), akq = at(k, q);
          at(k, p) = c * akp - s * akq;
          at(k, q) = s * akp + c * akq;
        }
        for (int k = 0; k < n; ++k) {
          const double apk = at(p, k), aqk = at(q, k);
          at(p, k) = c * apk - s * aqk;
          at(q, k) = s * apk + c * aqk;
        }
        at(p, q) = at(q, p) = 0.0;
        for (int k = 0; k < n; ++k) {
          const double zkp = zt(k, p), zkq = zt(k, q);
          zt(k, p) = c * zkp - s * zkq;
          zt(k, q) = s * zkp + c * zkq;
        }
      }
    }
  }

  std::vector<int> order(n);
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(), [&](int i, int j) { return at(i, i) < at(j, j); });
  Eigen out;
  out.vectors.resize(z.size());
  for (int k = 0; k < n; ++k) {
    out.values.push_back(at(order[k], order[k]));
    for (int i = 0; i < n; ++i) out.vectors[i + static_cast<std::size_t>(n) * k] = zt(i, order[k]);
  }
  return out;
}

}  // namespace wexla::testing
