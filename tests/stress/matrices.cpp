/*
 * Generates symmetric test matrices from a seed and measures how well a computed
 * eigendecomposition fits them. A generator draws uniform entries, reshapes them for the chosen
 * kind and multiplies by scale_of; the caller takes that factor out again through unscaled before
 * asking for a ratio. The ratios divide the largest error by n eps and, except for orthogonality,
 * by the matrix 1-norm, so a value near 1 means working accuracy. Reference eigenvalues come from
 * bisection on pivot signs. Nothing is shared between calls: a generator owns its Rng, so equal
 * arguments give equal matrices.
 */
#include "matrices.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>

namespace wexla::stress {

const char* name(Kind k) {
  switch (k) {
    case Kind::random: return "random";
    case Kind::graded_up: return "graded_up";
    case Kind::graded_down: return "graded_down";
    case Kind::clustered: return "clustered";
    case Kind::wilkinson: return "wilkinson";
    case Kind::tiny: return "tiny";
    case Kind::huge: return "huge";
    case Kind::zero_offdiag: return "zero_offdiag";
    case Kind::dominant: return "dominant";
  }
  return "?";
}

const char* name(DenseKind k) {
  switch (k) {
    case DenseKind::random: return "dense_random";
    case DenseKind::graded_up: return "dense_graded_up";
    case DenseKind::graded_down: return "dense_graded_down";
    case DenseKind::clustered: return "dense_clustered";
    case DenseKind::dominant: return "dense_dominant";
    case DenseKind::huge: return "dense_huge";
  }
  return "?";
}

double scale_of(Kind k, bool for_tql) {
  if (k == Kind::tiny) return std::ldexp(1.0, for_tql ? -1000 : -960);
  if (k == Kind::huge) return std::ldexp(1.0, for_tql ? 500 : 1000);
  return 1.0;
}

double scale_of(DenseKind k) { return k == DenseKind::huge ? std::ldexp(1.0, 500) : 1.0; }

namespace {

// Grading factor of position i of n: 10^(-decades t), t from 0 to 1.
double grade(int i, int n, bool up, double decades) {
  if (n == 1) return 1.0;
  // For n = 5, i = 1 and 12 decades, up gives t = 3/4 and a factor of 1e-9, down gives t = 1/4 and
  // 1e-3. Order 1 returned earlier because n - 1 would divide by zero.
  const double t = static_cast<double>(up ? n - 1 - i : i) / (n - 1);
  return std::pow(10.0, -decades * t);
}

}  // namespace

Tridiagonal tridiagonal(Kind k, int n, std::uint64_t seed, bool for_tql) {
  Rng rng(seed);
  Tridiagonal t;
  t.d.assign(n, 0.0);
  t.e.assign(n, 0.0);
  for (int i = 0; i < n; ++i) {
    // Draws run d[0], d[1], e[1], d[2], e[2] and so on, before the kind is looked at; changing
    // this order changes the matrix a seed stands for.
    t.d[i] = rng.uniform();
    if (i > 0) t.e[i] = rng.uniform();
  }
  switch (k) {
    case Kind::random:
    case Kind::tiny:
    case Kind::huge: break;
    case Kind::graded_up:
    case Kind::graded_down: {
      const bool up = k == Kind::graded_up;
      const double decades = for_tql ? 20.0 : 12.0;
      for (int i = 0; i < n; ++i) {
        t.d[i] *= grade(i, n, up, decades);
        // The geometric mean of the two coupled rows' factors makes this S T S with S =
        // diag(sqrt(grade)), so couplings shrink in step with their diagonal neighbours.
        if (i > 0) t.e[i] *= std::sqrt(grade(i, n, up, decades) * grade(i - 1, n, up, decades));
      }
      break;
    }
    case Kind::clustered:
      for (int i = 0; i < n; ++i) {
        t.d[i] = 1.0 + 1e-10 * t.d[i];
        t.e[i] *= 1e-10;
      }
      break;
    case Kind::wilkinson: {
      // Below order 21 the single block is centred on its own length: n = 10 gives half = 4 and a
      // diagonal of 4, 3, 2, 1, 0, 1, 2, 3, 4, 5. From 21 on, half is 10 and the last block may be
      // cut short.
      const int block = std::min(n, 21);
      const int half = (block - 1) / 2;
      for (int i = 0; i < n; ++i) {
        const int j = i % 21;
        t.d[i] = std::abs(j - half);
        if (i > 0) t.e[i] = j == 0 ? std::sqrt(kEps) : 1.0;
      }
      break;
    }
    case Kind::zero_offdiag: std::fill(t.e.begin(), t.e.end(), 0.0); break;
    case Kind::dominant: t.d[n / 2] = 1e10; break;
  }
  const double s = scale_of(k, for_tql);
  for (int i = 0; i < n; ++i) {
    t.d[i] *= s;
    t.e[i] *= s;
  }
  t.e[0] = 0.0;
  return t;
}

Dense to_dense(const Tridiagonal& t) {
  Dense a;
  a.n = t.n();
  a.a.assign(static_cast<std::size_t>(a.n) * a.n, 0.0);
  for (int i = 0; i < a.n; ++i) {
    a(i, i) = t.d[i];
    if (i > 0) a(i, i - 1) = a(i - 1, i) = t.e[i];
  }
  return a;
}

namespace {

// A <- H A H with H = I - 2 v v^T / (v^T v), A symmetric.
void reflect(Dense& a, const std::vector<double>& v) {
  const int n = a.n;
  double vv = 0.0;
  for (double x : v) vv += x * x;
  // A zero vector defines no reflection, and 2 / vv would divide by zero.
  if (vv == 0.0) return;
  // w = A v, then A - 2/vv (v w^T + w v^T) + 4 (v^T w)/vv^2 v v^T.
  std::vector<double> w(n, 0.0);
  // w has to be complete before the update starts, since that overwrites the matrix w is computed
  // from.
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) w[i] += a(i, j) * v[j];
  double vw = 0.0;
  for (int i = 0; i < n; ++i) vw += v[i] * w[i];
  const double c = 2.0 / vv;
  const double c2 = 4.0 * vw / (vv * vv);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) a(i, j) += -c * (v[i] * w[j] + w[i] * v[j]) + c2 * v[i] * v[j];
}

}  // namespace

Dense dense(DenseKind k, int n, std::uint64_t seed) {
  Rng rng(seed);
  Dense a;
  a.n = n;
  a.a.assign(static_cast<std::size_t>(n) * n, 0.0);
  for (int j = 0; j < n; ++j)
    for (int i = j; i < n; ++i) a(i, j) = a(j, i) = rng.uniform();
  switch (k) {
    case DenseKind::random:
    case DenseKind::huge: break;
    case DenseKind::graded_up:
    case DenseKind::graded_down:
      // 1 to 1e-8 across the matrix; kept above the reduction's fixed skip
      // tolerance of 1e-20 on squared row lengths.
      for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
          // t depends on i + j alone, so the factor is the same for (i, j) and (j, i) and symmetry
          // survives. With n = 3, entry (2, 1) has t = 3/4, hence 1e-6 for graded_down.
          const double t = n == 1 ? 0.0 : static_cast<double>(i + j) / (2.0 * (n - 1));
          a(i, j) *= std::pow(10.0, -8.0 * (k == DenseKind::graded_up ? 1.0 - t : t));
        }
      break;
    case DenseKind::clustered: {
      std::fill(a.a.begin(), a.a.end(), 0.0);
      // These values are the spectrum: the reflections below are orthogonal similarities, which
      // fill the matrix but move its eigenvalues only by rounding.
      for (int i = 0; i < n; ++i) a(i, i) = 1.0 + 1e-6 * rng.uniform();
      for (int r = 0; r < 3; ++r) {
        std::vector<double> v(n);
        for (double& x : v) x = rng.uniform();
        reflect(a, v);
      }
      // In reflect, c2 * v[i] * v[j] rounds differently when i and j swap, so the two triangles
      // can differ in their last bits until one is copied.
      for (int j = 0; j < n; ++j)
        for (int i = j + 1; i < n; ++i) a(j, i) = a(i, j);  // exact symmetry
      break;
    }
    case DenseKind::dominant: a(n / 2, n / 2) = 1e10; break;
  }
  const double s = scale_of(k);
  for (double& x : a.a) x *= s;
  return a;
}

double norm1(const Dense& a) {
  double best = 0.0;
  for (int j = 0; j < a.n; ++j) {
    double s = 0.0;
    for (int i = 0; i < a.n; ++i) s += std::abs(a(i, j));
    best = std::max(best, s);
  }
  return best;
}

// Column j of the full matrix holds e[j], d[j] and e[j + 1]. For d = {1, -2}, e = {0, 3} the sums
// are 4 and 5, so the norm is 5.
double norm1(const Tridiagonal& t) {
  const int n = t.n();
  double best = 0.0;
  for (int j = 0; j < n; ++j) {
    double s = std::abs(t.d[j]);
    if (j > 0) s += std::abs(t.e[j]);
    if (j + 1 < n) s += std::abs(t.e[j + 1]);
    best = std::max(best, s);
  }
  return best;
}

namespace {

// A zero matrix gets divisor 1, which leaves its ratio an absolute error instead of 0 / 0.
double safe_norm(double x) { return x > 0.0 ? x : 1.0; }

}  // namespace

double residual_ratio(const Dense& a, const Dense& z, const std::vector<double>& lambda) {
  const int n = a.n;
  double worst = 0.0;
  std::vector<double> col(n);
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < n; ++i) col[i] = -lambda[j] * z(i, j);
    // A z is summed as a combination of the columns of A, which walks the column-major storage in
    // order.
    for (int k = 0; k < n; ++k) {
      const double zk = z(k, j);
      for (int i = 0; i < n; ++i) col[i] += a(i, k) * zk;
    }
    double s = 0.0;
    for (double x : col) s += std::abs(x);
    worst = std::max(worst, s);
  }
  return worst / (n * kEps * safe_norm(norm1(a)));
}

double residual_ratio(const Tridiagonal& t, const Dense& z, const std::vector<double>& lambda) {
  const int n = t.n();
  double worst = 0.0;
  for (int j = 0; j < n; ++j) {
    double s = 0.0;
    for (int i = 0; i < n; ++i) {
      double r = t.d[i] * z(i, j) - lambda[j] * z(i, j);
      if (i > 0) r += t.e[i] * z(i - 1, j);
      if (i + 1 < n) r += t.e[i + 1] * z(i + 1, j);
      s += std::abs(r);
    }
    worst = std::max(worst, s);
  }
  return worst / (n * kEps * safe_norm(norm1(t)));
}

double orthogonality_ratio(const Dense& z) {
  const int n = z.n;
  double worst = 0.0;
  std::vector<double> col(n);
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < n; ++i) {
      double s = 0.0;
      for (int k = 0; k < n; ++k) s += z(k, i) * z(k, j);
      // Entry (i, j) of Z^T Z - I: the dot product of columns i and j, less 1 on the diagonal.
      col[i] = s - (i == j ? 1.0 : 0.0);
    }
    double s = 0.0;
    for (double x : col) s += std::abs(x);
    worst = std::max(worst, s);
  }
  return worst / (n * kEps);
}

namespace {

// Number of eigenvalues of t below x (Sturm sequence of the LDL^T pivots).
int below(const Tridiagonal& t, double x, double pivmin) {
  int count = 0;
  double q = t.d[0] - x;
  // A pivot near zero is pushed to -pivmin and counted as negative, which keeps the next division
  // by q finite.
  if (std::abs(q) < pivmin) q = -pivmin;
  if (q < 0) ++count;
  for (int i = 1; i < t.n(); ++i) {
    q = t.d[i] - x - t.e[i] * t.e[i] / q;
    if (std::abs(q) < pivmin) q = -pivmin;
    if (q < 0) ++count;
  }
  return count;
}

}  // namespace

std::vector<double> bisection_eigenvalues(const Tridiagonal& t) {
  const int n = t.n();
  double emax = 1.0;
  // Starting from 1 keeps pivmin at DBL_MIN or more, and scaling by the largest e^2 bounds e^2 /
  // pivmin by 1 / DBL_MIN. The squares must not overflow, so pass the unscaled matrix.
  for (int i = 1; i < n; ++i) emax = std::max(emax, t.e[i] * t.e[i]);
  const double pivmin = DBL_MIN * emax;
  const double r = norm1(t);
  // No eigenvalue exceeds the 1-norm in magnitude. The 1e-300 margin keeps the interval open for a
  // zero matrix.
  const double lo0 = -r - 1e-300;
  const double hi0 = r + 1e-300;
  std::vector<double> out(n);
  for (int k = 0; k < n; ++k) {
    // The (k+1)-th smallest: largest x with below(x) <= k.
    double lo = lo0, hi = hi0;
    while (hi - lo > 0.25 * kEps * r) {
      const double mid = 0.5 * (lo + hi);
      // Once lo and hi are neighbouring doubles, mid rounds onto one of them; without this exit
      // the loop could run forever, as the tolerance can be finer than the spacing there.
      if (mid <= lo || mid >= hi) break;
      if (below(t, mid, pivmin) <= k) lo = mid;
      else hi = mid;
    }
    out[k] = 0.5 * (lo + hi);
  }
  return out;
}

double eigenvalue_ratio(const Tridiagonal& t, const std::vector<double>& lambda, const std::vector<double>& reference) {
  double worst = 0.0;
  for (std::size_t i = 0; i < lambda.size(); ++i) worst = std::max(worst, std::abs(lambda[i] - reference[i]));
  return worst / (t.n() * kEps * safe_norm(norm1(t)));
}

Tridiagonal unscaled(const Tridiagonal& t, double s) {
  Tridiagonal u = t;
  for (double& x : u.d) x /= s;
  for (double& x : u.e) x /= s;
  return u;
}

Dense unscaled(const Dense& a, double s) {
  Dense u = a;
  for (double& x : u.a) x /= s;
  return u;
}

// Eigenvalues scale with the matrix, so they take the same s; eigenvectors do not change and need
// no such step.
std::vector<double> unscaled(const std::vector<double>& v, double s) {
  std::vector<double> u = v;
  for (double& x : u) x /= s;
  return u;
}

}  // namespace wexla::stress
