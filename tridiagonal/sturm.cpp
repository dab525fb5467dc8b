#include "tridiagonal/sturm.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace wexla {
namespace {

constexpr double kEps = std::numeric_limits<double>::epsilon();
constexpr double kSafeMin = std::numeric_limits<double>::min();

// Shifts processed side by side: eight lanes, enough independent division chains
// to hide the latency of one division. The lanes live in the compiler's generic
// vectors, as wide as the target's registers (4 doubles with AVX, 2 with SSE2);
// each lane does exactly the scalar operations (IEEE subtraction and division,
// the same comparisons), so the counts are those of the plain loop.
#ifdef __AVX__
constexpr int kWidth = 4;
#else
constexpr int kWidth = 2;
#endif
using Vec = double __attribute__((vector_size(8 * kWidth)));
using Mask = long long __attribute__((vector_size(8 * kWidth)));
constexpr int kLanes = 8;
constexpr int kVectors = kLanes / kWidth;

inline double guarded(double q, double pivmin) { return std::fabs(q) < pivmin ? -pivmin : q; }

// In place, by reference: vectors never cross a function boundary by value, so
// the calling convention does not depend on the instruction set.
inline void guard(Vec& q, const Vec& pivmin) {
  const Vec mag = q < 0.0 ? -q : q;
  q = mag < pivmin ? -pivmin : q;
}

void counts_block(const double* d, const double* e2, int k, const double* x, int* out, double pivmin) {
  Vec xs[kVectors], q[kVectors];
  Mask c[kVectors];
  const Vec piv = Vec{} + pivmin;
  for (int v = 0; v < kVectors; ++v) {
    for (int j = 0; j < kWidth; ++j) xs[v][j] = x[kWidth * v + j];
    q[v] = d[0] - xs[v];
    guard(q[v], piv);
    c[v] = -(q[v] < 0.0);
  }
  for (int i = 1; i < k; ++i) {
    const double di = d[i];
    const double ei = e2[i - 1];
    for (int v = 0; v < kVectors; ++v) {
      q[v] = (di - xs[v]) - ei / q[v];
      guard(q[v], piv);
      c[v] -= q[v] < 0.0;
    }
  }
  for (int v = 0; v < kVectors; ++v) {
    for (int j = 0; j < kWidth; ++j) out[kWidth * v + j] = static_cast<int>(c[v][j]);
  }
}

}  // namespace

SturmMatrix::SturmMatrix(const LanczosMatrix& m) : SturmMatrix(m.alpha, m.beta) {}

SturmMatrix::SturmMatrix(std::span<const double> alpha, std::span<const double> beta)
    : d_(alpha.begin(), alpha.end()), norm_(norm_bound(alpha, beta)) {
  const int n = static_cast<int>(alpha.size());
  const auto b = [&](int i) { return static_cast<std::size_t>(i) < beta.size() ? beta[i] : 0.0; };
  e2_.resize(static_cast<std::size_t>(n > 0 ? n - 1 : 0));
  double e2max = 0.0;
  for (int i = 0; i + 1 < n; ++i) {
    e2_[i] = b(i) * b(i);
    e2max = std::fmax(e2max, e2_[i]);
  }
  pivmin_ = kSafeMin * std::fmax(1.0, e2max);
  // Gershgorin discs of the rows, widened by a few units of rounding of `norm`;
  // `rows` of the couplings count (n: beta(n) included).
  const auto bound = [&](std::size_t rows, double norm) {
    double lo = std::numeric_limits<double>::infinity();
    double hi = -lo;
    for (int i = 0; i < n; ++i) {
      const double below = i > 0 ? std::fabs(b(i - 1)) : 0.0;
      const double r = below + (static_cast<std::size_t>(i) < rows ? std::fabs(b(i)) : 0.0);
      lo = std::fmin(lo, alpha[i] - r);
      hi = std::fmax(hi, alpha[i] + r);
    }
    const double margin = 4.0 * kEps * norm + 2.0 * pivmin_;
    lower_ = lo - margin;
    upper_ = hi + margin;
  };
  bound(static_cast<std::size_t>(n), norm_);
  if (std::isfinite(lower_) && std::isfinite(upper_)) return;
  // beta(n) so large that the bounds overflow: it couples to no row of any T_k,
  // so bound without it (a bisection between infinite bounds would give NaN).
  const std::size_t inner = n > 0 ? static_cast<std::size_t>(n - 1) : 0;
  bound(inner, norm_bound(alpha, beta.first(std::min(beta.size(), inner))));
}

int SturmMatrix::count(int k, double x) const {
  double q = guarded(d_[0] - x, pivmin_);
  int c = q < 0.0 ? 1 : 0;
  for (int i = 1; i < k; ++i) {
    q = guarded((d_[i] - x) - e2_[i - 1] / q, pivmin_);
    c += q < 0.0 ? 1 : 0;
  }
  return c;
}

void SturmMatrix::counts(int k, std::span<const double> x, std::span<int> out) const {
  std::size_t j = 0;
  for (; j + kLanes <= x.size(); j += kLanes) counts_block(d_.data(), e2_.data(), k, &x[j], &out[j], pivmin_);
  if (j < x.size()) {
    // A partial block: pad with copies of the last shift.
    double xs[kLanes];
    int cs[kLanes];
    for (int l = 0; l < kLanes; ++l) xs[l] = x[std::min(j + l, x.size() - 1)];
    counts_block(d_.data(), e2_.data(), k, xs, cs, pivmin_);
    for (std::size_t l = 0; j + l < x.size(); ++l) out[j + l] = cs[l];
  }
}

double SturmMatrix::eigenvalue(int k, int index) const {
  double a = lower_;
  double b = upper_;
  for (int it = 0; it < 2200; ++it) {
    const double m = 0.5 * a + 0.5 * b;
    if (m <= a || m >= b) break;
    if (count(k, m) >= index) b = m;
    else a = m;
  }
  return 0.5 * a + 0.5 * b;
}

void SturmMatrix::eigenvalues_below(int k, double limit, double tol, std::vector<Cluster>& out) const {
  out.clear();
  struct Interval {
    double a, b;
    int na, nb;
  };
  const double top = std::fmin(limit, upper_);
  if (!(top > lower_)) return;
  const int na = count(k, lower_);
  const int nb = count(k, top);
  if (nb <= na) return;
  std::vector<Interval> live{{lower_, top, na, nb}};
  std::vector<Interval> next;
  std::vector<double> mids;
  std::vector<int> cnt;
  while (!live.empty()) {
    mids.clear();
    next.clear();
    for (const Interval& iv : live) {
      const double width_tol = tol + 2.0 * kEps * std::fmax(std::fabs(iv.a), std::fabs(iv.b));
      const double m = 0.5 * iv.a + 0.5 * iv.b;
      if (iv.b - iv.a <= width_tol || m <= iv.a || m >= iv.b) {
        out.push_back({m, iv.na + 1, iv.nb - iv.na});
      } else {
        next.push_back(iv);
        mids.push_back(m);
      }
    }
    cnt.resize(mids.size());
    counts(k, mids, cnt);
    live.clear();
    for (std::size_t i = 0; i < next.size(); ++i) {
      const Interval& iv = next[i];
      // Rounding can make counts at nearly equal shifts non-monotone; keep the
      // split inside the interval's own counts.
      const int c = std::clamp(cnt[i], iv.na, iv.nb);
      if (c > iv.na) live.push_back({iv.a, mids[i], iv.na, c});
      if (iv.nb > c) live.push_back({mids[i], iv.b, c, iv.nb});
    }
  }
  std::sort(out.begin(), out.end(), [](const Cluster& p, const Cluster& q) { return p.first < q.first; });
}

}  // namespace wexla
