#include "lanczos/ritz.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>

#include "lanczos/start_vector.h"

namespace wexla::lanczos {
namespace {

constexpr double kEps = std::numeric_limits<double>::epsilon();
constexpr std::uint64_t kInverseIterationSeed = 0x5eed1e55ULL;
constexpr int kSolves = 3;

inline double larger(double a, double b) { return a > b ? a : b; }

double dot(std::span<const double> a, std::span<const double> b, int n) {
  double s = 0.0;
  for (int i = 0; i < n; ++i) s += a[i] * b[i];
  return s;
}

void scale_to_unit(std::span<double> x, int n) {
  const double r = 1.0 / std::sqrt(dot(x, x, n));
  for (int i = 0; i < n; ++i) x[i] *= r;
}

}  // namespace

TridiagonalVectors::TridiagonalVectors(int capacity)
    : start_(static_cast<std::size_t>(std::max(capacity, 1))), d_(start_.size()), du_(start_.size()),
      du2_(start_.size()), dl_(start_.size()), rd_(start_.size()), swapped_(start_.size()) {
  start_vector(kInverseIterationSeed, start_);
}

void TridiagonalVectors::eigenvector(std::span<const double> alpha, std::span<const double> beta, int k, double theta,
                                     std::span<double> s, std::span<const std::span<const double>> against) {
  assert(k >= 1 && k <= static_cast<int>(start_.size()) && s.size() >= static_cast<std::size_t>(k));
  double norm = 0.0;
  for (int i = 0; i < k; ++i) {
    const double off = (i > 0 ? std::fabs(beta[i - 1]) : 0.0) + (i + 1 < k ? std::fabs(beta[i]) : 0.0);
    norm = larger(norm, std::fabs(alpha[i]) + off);
  }
  const double tiny = kEps * larger(norm, std::numeric_limits<double>::min());
  auto guard = [tiny](double p) { return std::fabs(p) < tiny ? (p < 0.0 ? -tiny : tiny) : p; };

  // LU with partial pivoting of T - theta I; row i holds dl(i-1), d(i), du(i).
  for (int i = 0; i < k; ++i) d_[i] = alpha[i] - theta;
  for (int i = 0; i + 1 < k; ++i) {
    du_[i] = beta[i];
    dl_[i] = beta[i];
    du2_[i] = 0.0;
  }
  for (int i = 0; i + 1 < k; ++i) {
    if (std::fabs(d_[i]) >= std::fabs(dl_[i])) {
      swapped_[i] = 0;
      d_[i] = guard(d_[i]);
      const double fact = dl_[i] / d_[i];
      dl_[i] = fact;
      d_[i + 1] = d_[i + 1] - fact * du_[i];
    } else {
      swapped_[i] = 1;
      const double fact = d_[i] / dl_[i];
      d_[i] = dl_[i];
      dl_[i] = fact;
      const double temp = du_[i];
      du_[i] = d_[i + 1];
      d_[i + 1] = temp - fact * d_[i + 1];
      if (i + 2 < k) {
        du2_[i] = du_[i + 1];
        du_[i + 1] = -fact * du_[i + 1];
      }
    }
  }
  d_[k - 1] = guard(d_[k - 1]);
  // The solves multiply by the reciprocal pivots: k divisions per vector, not
  // per solve.
  for (int i = 0; i < k; ++i) rd_[i] = 1.0 / d_[i];

  for (int i = 0; i < k; ++i) s[i] = start_[i];
  for (int solve = 0; solve < kSolves; ++solve) {
    for (int i = 0; i + 1 < k; ++i) {
      if (swapped_[i] == 0) {
        s[i + 1] = s[i + 1] - dl_[i] * s[i];
      } else {
        const double temp = s[i];
        s[i] = s[i + 1];
        s[i + 1] = temp - dl_[i] * s[i];
      }
    }
    s[k - 1] = s[k - 1] * rd_[k - 1];
    if (k >= 2) s[k - 2] = (s[k - 2] - du_[k - 2] * s[k - 1]) * rd_[k - 2];
    for (int i = k - 3; i >= 0; --i) s[i] = ((s[i] - du_[i] * s[i + 1]) - du2_[i] * s[i + 2]) * rd_[i];
    // The solution can be as large as 1 / (eps ||T||): scale it down before the
    // squares are summed.
    double big = 0.0;
    for (int i = 0; i < k; ++i) big = larger(big, std::fabs(s[i]));
    const double shrink = 1.0 / big;
    for (int i = 0; i < k; ++i) s[i] *= shrink;
    for (const std::span<const double> v : against) {
      const double c = dot(s, v, k);
      for (int i = 0; i < k; ++i) s[i] = s[i] - c * v[i];
    }
    scale_to_unit(s, k);
  }
}

void normalise_with_sign(std::span<double> y) {
  const int n = static_cast<int>(y.size());
  if (n == 0) return;
  int top = 0;
  for (int i = 1; i < n; ++i) {
    if (std::fabs(y[i]) > std::fabs(y[top])) top = i;
  }
  const double norm = std::sqrt(dot(y, y, n));
  if (norm == 0.0) return;
  const double scale = y[top] < 0.0 ? -norm : norm;
  for (double& v : y) v /= scale;
}

}  // namespace wexla::lanczos
