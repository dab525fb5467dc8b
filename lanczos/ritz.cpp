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
// Lanczos vectors buffered before they are added to the Ritz vectors; columns
// of outputs treated together.
constexpr int kBuffered = 16;
constexpr std::size_t kTile = 256;
constexpr std::size_t kLanes = 8;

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

RitzAccumulator::RitzAccumulator(int count, int dim, parallel::ThreadTeam* team)
    : count_(count), dim_(dim), team_(team), y_(static_cast<std::size_t>(count) * static_cast<std::size_t>(dim), 0.0),
      q_(static_cast<std::size_t>(kBuffered) * static_cast<std::size_t>(dim)),
      c_(static_cast<std::size_t>(kBuffered) * static_cast<std::size_t>(count)) {}

void RitzAccumulator::add(std::span<const double> q, std::span<const double> coefficient) {
  assert(q.size() == static_cast<std::size_t>(dim_) && coefficient.size() == static_cast<std::size_t>(count_));
  std::copy(q.begin(), q.end(), q_.begin() + static_cast<std::ptrdiff_t>(buffered_) * dim_);
  std::copy(coefficient.begin(), coefficient.end(), c_.begin() + static_cast<std::ptrdiff_t>(buffered_) * count_);
  ++buffered_;
  if (buffered_ == kBuffered) flush();
}

namespace {

// Adds the nb buffered vectors q (stride n), with the coefficients c (c[b *
// count + i] for output i), to G outputs y_i0 .. y_i0+G-1 over elements
// [p0, p1). Eight elements of each of the G outputs are held in registers over
// all nb vectors, so that every q value loaded serves G outputs. Each y(p)
// receives its terms one after the other in the order of b: the sums of the
// plain loop.
template <int G>
void add_group(double* y, const double* q, const double* c, std::size_t n, std::size_t count, std::size_t i0, int nb,
               std::size_t p0, std::size_t p1) {
  std::size_t p = p0;
  for (; p + kLanes <= p1; p += kLanes) {
    double acc[G][kLanes];
    for (int g = 0; g < G; ++g) {
      for (std::size_t j = 0; j < kLanes; ++j) acc[g][j] = y[(i0 + g) * n + p + j];
    }
    for (int b = 0; b < nb; ++b) {
      const double* qb = q + static_cast<std::size_t>(b) * n + p;
      for (int g = 0; g < G; ++g) {
        const double cb = c[static_cast<std::size_t>(b) * count + i0 + g];
        for (std::size_t j = 0; j < kLanes; ++j) acc[g][j] = acc[g][j] + cb * qb[j];
      }
    }
    for (int g = 0; g < G; ++g) {
      for (std::size_t j = 0; j < kLanes; ++j) y[(i0 + g) * n + p + j] = acc[g][j];
    }
  }
  for (; p < p1; ++p) {
    for (int g = 0; g < G; ++g) {
      double a = y[(i0 + g) * n + p];
      for (int b = 0; b < nb; ++b)
        a = a + c[static_cast<std::size_t>(b) * count + i0 + g] * q[static_cast<std::size_t>(b) * n + p];
      y[(i0 + g) * n + p] = a;
    }
  }
}

}  // namespace

void RitzAccumulator::flush() {
  const std::size_t n = static_cast<std::size_t>(dim_);
  const std::size_t count = static_cast<std::size_t>(count_);
  // A tile of every buffered vector stays in cache while it is added to the
  // tiles of the outputs, four outputs at a time; tiles are independent.
  auto tile = [&](int t) {
    const std::size_t p0 = static_cast<std::size_t>(t) * kTile;
    const std::size_t p1 = std::min(n, p0 + kTile);
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) add_group<4>(y_.data(), q_.data(), c_.data(), n, count, i, buffered_, p0, p1);
    for (; i < count; ++i) add_group<1>(y_.data(), q_.data(), c_.data(), n, count, i, buffered_, p0, p1);
  };
  const int tiles = static_cast<int>((n + kTile - 1) / kTile);
  if (team_ != nullptr) {
    team_->run(tile, tiles);
  } else {
    for (int t = 0; t < tiles; ++t) tile(t);
  }
  buffered_ = 0;
}

std::span<double> RitzAccumulator::vector(int i) {
  if (buffered_ > 0) flush();
  return {y_.data() + static_cast<std::size_t>(i) * static_cast<std::size_t>(dim_), static_cast<std::size_t>(dim_)};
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
