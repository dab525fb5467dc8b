#include "lanczos/ritz.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>

#include "lanczos/start_vector.h"

// The side-by-side lanes pass by value into inline functions of this file
// only: the calling convention of a vector wider than the build's registers
// never meets code built otherwise.
#pragma GCC diagnostic ignored "-Wpsabi"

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

TridiagonalVectors::TridiagonalVectors(int capacity, bool side_by_side)
    : start_(static_cast<std::size_t>(std::max(capacity, 1))), d_(start_.size()), du_(start_.size()),
      du2_(start_.size()), dl_(start_.size()), rd_(start_.size()), swapped_(start_.size()) {
  start_vector(kInverseIterationSeed, start_);
  if (side_by_side) {
    const std::size_t lanes = start_.size() * kSideBySide;
    lane_dl_.resize(lanes);
    lane_rd_.resize(lanes);
    lane_swapped_.resize(start_.size());
  }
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

namespace {

using Lanes = double __attribute__((vector_size(kSideBySide * sizeof(double))));
using LaneMask = long long __attribute__((vector_size(kSideBySide * sizeof(double))));
static_assert(sizeof(long long) == sizeof(double), "a mask lane per value lane");

inline Lanes load_row(const double* from) {
  Lanes v;
  __builtin_memcpy(&v, from, sizeof v);
  return v;
}
inline void store_row(double* to, Lanes v) { __builtin_memcpy(to, &v, sizeof v); }
inline Lanes splat_row(double x) {
  Lanes v;
  for (int l = 0; l < kSideBySide; ++l) v[l] = x;
  return v;
}
// m ? a : b per lane (no arithmetic).
inline Lanes pick(LaneMask m, Lanes a, Lanes b) { return m ? a : b; }
// |x| per lane as fabs gives it: the sign bit cleared (a -0.0 or NaN too).
inline Lanes abs_lanes(Lanes x) {
  LaneMask bits;
  __builtin_memcpy(&bits, &x, sizeof bits);
  bits &= LaneMask{} + 0x7fffffffffffffffLL;
  __builtin_memcpy(&x, &bits, sizeof x);
  return x;
}
// The larger of a and b as `larger` takes it, per lane.
inline Lanes larger_lanes(Lanes a, Lanes b) { return a > b ? a : b; }
// The interchange bits of a row and back.
inline unsigned char bits_of(LaneMask m) {
  unsigned bits = 0;
  for (int l = 0; l < kSideBySide; ++l)
    if (m[l] != 0) bits |= 1u << l;
  return static_cast<unsigned char>(bits);
}
inline LaneMask mask_of(unsigned char bits) {
  LaneMask m;
  for (int l = 0; l < kSideBySide; ++l) m[l] = (bits >> l) & 1u ? -1 : 0;
  return m;
}

}  // namespace

void TridiagonalVectors::eigenvectors(std::span<const double> alpha, std::span<const double> beta, int k,
                                      std::span<const double> theta, std::span<double> lanes) {
  const int count = static_cast<int>(theta.size());
  assert(side_by_side() && count >= 2 && count <= kSideBySide && k >= 1 && k <= static_cast<int>(start_.size()));
  assert(lanes.size() >= static_cast<std::size_t>(k) * kSideBySide);
  double norm = 0.0;
  for (int i = 0; i < k; ++i) {
    const double off = (i > 0 ? std::fabs(beta[i - 1]) : 0.0) + (i + 1 < k ? std::fabs(beta[i]) : 0.0);
    norm = larger(norm, std::fabs(alpha[i]) + off);
  }
  const double tiny_value = kEps * larger(norm, std::numeric_limits<double>::min());
  const Lanes tiny = splat_row(tiny_value);
  // guard(p) per lane: |p| < tiny ? (p < 0 ? -tiny : tiny) : p.
  auto guard = [&](Lanes p) { return pick(abs_lanes(p) < tiny, pick(p < 0.0, -tiny, tiny), p); };
  // Unused lanes repeat the first value.
  Lanes th;
  for (int l = 0; l < kSideBySide; ++l) th[l] = theta[l < count ? l : 0];
  constexpr std::size_t W = kSideBySide;
  auto at = [](int i) { return static_cast<std::size_t>(i) * W; };

  // LU with partial pivoting of T - theta I, the running pivot d(i) and
  // du(i) (changed by an interchange at i - 1) carried from row to row.
  Lanes d = splat_row(alpha[0]) - th;
  Lanes du = k > 1 ? splat_row(beta[0]) : Lanes{};
  for (int i = 0; i + 1 < k; ++i) {
    const Lanes e = splat_row(beta[i]);
    const Lanes d_next = splat_row(alpha[i + 1]) - th;
    const LaneMask swapped = !(abs_lanes(d) >= abs_lanes(e));
    // Kept row: d(i) guarded, fact = dl / d, d(i+1) - fact du(i). Swapped:
    // d(i) = dl, fact = d / dl, du(i) = d(i+1), du(i) - fact d(i+1).
    const Lanes pivot = pick(swapped, e, guard(d));
    const Lanes fact = pick(swapped, d, e) / pick(swapped, e, pivot);
    store_row(lane_dl_.data() + at(i), fact);
    store_row(lane_rd_.data() + at(i), pivot);
    lane_swapped_[static_cast<std::size_t>(i)] = bits_of(swapped);
    d = pick(swapped, du, d_next) - fact * pick(swapped, d_next, du);
    if (i + 2 < k) {
      const Lanes e_next = splat_row(beta[i + 1]);
      du = pick(swapped, -fact * e_next, e_next);
    }
  }
  store_row(lane_rd_.data() + at(k - 1), guard(d));
  for (int i = 0; i < k; ++i) store_row(lane_rd_.data() + at(i), 1.0 / load_row(lane_rd_.data() + at(i)));
  // The final du(i), i + 1 < k: d(i+1) = alpha(i+1) - theta after an
  // interchange at i, else beta(i), or -fact(i-1) beta(i) after one at i - 1.
  auto du_final = [&](int i) {
    const Lanes e = splat_row(beta[i]);
    const Lanes running = i == 0 ? e
                                 : pick(mask_of(lane_swapped_[static_cast<std::size_t>(i - 1)]),
                                        -load_row(lane_dl_.data() + at(i - 1)) * e, e);
    return pick(mask_of(lane_swapped_[static_cast<std::size_t>(i)]), splat_row(alpha[i + 1]) - th, running);
  };
  // du2(i): beta(i+1) after an interchange at i (i + 2 < k), else 0.
  auto du2 = [&](int i) {
    return i + 2 < k ? pick(mask_of(lane_swapped_[static_cast<std::size_t>(i)]), splat_row(beta[i + 1]), Lanes{})
                     : Lanes{};
  };

  double* x = lanes.data();
  for (int i = 0; i < k; ++i) store_row(x + at(i), splat_row(start_[i]));
  for (int solve = 0; solve < kSolves; ++solve) {
    for (int i = 0; i + 1 < k; ++i) {
      const LaneMask swapped = mask_of(lane_swapped_[static_cast<std::size_t>(i)]);
      const Lanes si = load_row(x + at(i)), si1 = load_row(x + at(i + 1));
      const Lanes top = pick(swapped, si1, si);
      store_row(x + at(i), top);
      store_row(x + at(i + 1), pick(swapped, si, si1) - load_row(lane_dl_.data() + at(i)) * top);
    }
    store_row(x + at(k - 1), load_row(x + at(k - 1)) * load_row(lane_rd_.data() + at(k - 1)));
    if (k >= 2) {
      store_row(x + at(k - 2), (load_row(x + at(k - 2)) - du_final(k - 2) * load_row(x + at(k - 1))) *
                                   load_row(lane_rd_.data() + at(k - 2)));
    }
    for (int i = k - 3; i >= 0; --i) {
      store_row(x + at(i),
                ((load_row(x + at(i)) - du_final(i) * load_row(x + at(i + 1))) - du2(i) * load_row(x + at(i + 2))) *
                    load_row(lane_rd_.data() + at(i)));
    }
    Lanes big{};
    for (int i = 0; i < k; ++i) big = larger_lanes(big, abs_lanes(load_row(x + at(i))));
    const Lanes shrink = 1.0 / big;
    for (int i = 0; i < k; ++i) store_row(x + at(i), load_row(x + at(i)) * shrink);
    Lanes squares{};
    for (int i = 0; i < k; ++i) {
      const Lanes v = load_row(x + at(i));
      squares += v * v;
    }
    Lanes r;
    for (int l = 0; l < kSideBySide; ++l) r[l] = 1.0 / std::sqrt(squares[l]);
    for (int i = 0; i < k; ++i) store_row(x + at(i), load_row(x + at(i)) * r);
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
