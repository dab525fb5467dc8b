#include "assignment/exchange_classes.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <numeric>

namespace wexla::assignment {
namespace {

double dot(std::span<const double> u, std::span<const double> v) {
  double s = 0.0;
  for (std::size_t i = 0; i < u.size(); ++i) s = s + u[i] * v[i];
  return s;
}

// Element (i, j) of the matrix of u_i . v_j, n x n column-major, symmetrised.
std::vector<double> symmetric_products(const std::vector<std::vector<double>>& u,
                                       const std::vector<std::vector<double>>& v) {
  const int n = static_cast<int>(u.size());
  std::vector<double> out(static_cast<std::size_t>(n) * n);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) out[i + static_cast<std::size_t>(n) * j] = dot(u[i], v[j]);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < j; ++i) {
      const double mean = 0.5 * (out[i + static_cast<std::size_t>(n) * j] + out[j + static_cast<std::size_t>(n) * i]);
      out[i + static_cast<std::size_t>(n) * j] = mean;
      out[j + static_cast<std::size_t>(n) * i] = mean;
    }
  return out;
}

// c^T A d for an n x n column-major A.
double form(const std::vector<double>& a, std::span<const double> c, std::span<const double> d) {
  const std::size_t n = c.size();
  double s = 0.0;
  for (std::size_t j = 0; j < n; ++j) {
    double column = 0.0;
    for (std::size_t i = 0; i < n; ++i) column = column + c[i] * a[i + n * j];
    s = s + column * d[j];
  }
  return s;
}

// The vectors of one span: X (orthonormalised through its Gram matrix, the
// directions of eigenvalue below kRankFloor dropped), with PX and HX.
struct Span {
  std::vector<std::vector<double>> x, px, hx;
};

// The Ritz vectors of each exchange class in the span with energies in
// [low, high] and residuals up to residual_max; `closed` false when some
// eigenvalue of P on the span is further than kSpanClosed from +-1.
struct Candidates {
  std::vector<ClassifiedLevel> levels;
  bool closed = true;
};

Candidates rotate(const Span& span, double low, double high, double residual_max) {
  const int n = static_cast<int>(span.x.size()), dim = static_cast<int>(span.x.front().size());
  const std::vector<double> gram = symmetric_products(span.x, span.x), pmat = symmetric_products(span.x, span.px),
                            hmat = symmetric_products(span.x, span.hx);
  // T = U Lambda^{-1/2} over the kept directions: X T is orthonormal.
  std::vector<double> lambda, u;
  small_symmetric_eigen(gram, n, lambda, u);
  std::vector<std::vector<double>> t;
  for (int j = 0; j < n; ++j) {
    if (lambda[j] < kRankFloor) continue;
    std::vector<double> column(n);
    for (int i = 0; i < n; ++i) column[i] = u[i + static_cast<std::size_t>(n) * j] / std::sqrt(lambda[j]);
    t.push_back(std::move(column));
  }
  const int r = static_cast<int>(t.size());
  std::vector<double> p_span(static_cast<std::size_t>(r) * r);
  for (int j = 0; j < r; ++j)
    for (int i = 0; i < r; ++i) p_span[i + static_cast<std::size_t>(r) * j] = form(pmat, t[i], t[j]);
  std::vector<double> mu, z;
  small_symmetric_eigen(p_span, r, mu, z);
  Candidates out;
  for (int j = 0; j < r; ++j) out.closed = out.closed && 1.0 - std::abs(mu[j]) <= kSpanClosed;
  for (const int sign : {1, -1}) {
    // The class's directions as coefficients on X.
    std::vector<std::vector<double>> c;
    for (int j = 0; j < r; ++j) {
      if ((mu[j] >= 0) != (sign > 0)) continue;
      std::vector<double> column(n, 0.0);
      for (int k = 0; k < r; ++k) {
        const double zk = z[k + static_cast<std::size_t>(r) * j];
        for (int i = 0; i < n; ++i) column[i] = column[i] + t[k][i] * zk;
      }
      c.push_back(std::move(column));
    }
    const int rc = static_cast<int>(c.size());
    if (rc == 0) continue;
    std::vector<double> h_class(static_cast<std::size_t>(rc) * rc), theta, y;
    for (int j = 0; j < rc; ++j)
      for (int i = 0; i < rc; ++i) h_class[i + static_cast<std::size_t>(rc) * j] = form(hmat, c[i], c[j]);
    small_symmetric_eigen(h_class, rc, theta, y);
    for (int j = 0; j < rc; ++j) {
      if (theta[j] < low || theta[j] > high) continue;
      std::vector<double> coefficients(n, 0.0);
      for (int k = 0; k < rc; ++k) {
        const double yk = y[k + static_cast<std::size_t>(rc) * j];
        for (int i = 0; i < n; ++i) coefficients[i] = coefficients[i] + c[k][i] * yk;
      }
      ClassifiedLevel level;
      level.vector.assign(dim, 0.0);
      std::vector<double> image(dim, 0.0);
      for (int i = 0; i < n; ++i) {
        const double a = coefficients[i];
        for (int e = 0; e < dim; ++e) {
          level.vector[e] = level.vector[e] + a * span.x[i][e];
          image[e] = image[e] + a * span.hx[i][e];
        }
      }
      double residual = 0.0;
      for (int e = 0; e < dim; ++e) {
        const double d = image[e] - theta[j] * level.vector[e];
        residual = residual + d * d;
      }
      residual = std::sqrt(residual);
      if (residual > residual_max) continue;
      level.energy = theta[j];
      level.bound = residual;
      level.exchange = form(pmat, coefficients, coefficients);
      level.treated = true;
      out.levels.push_back(std::move(level));
    }
  }
  return out;
}

// The kept vectors of one treated cluster, or nothing when fewer than the
// cluster's levels pass (or one level gives one): within the span of the
// cluster's vectors (which holds both classes of a resolved pair; its
// rotations are eigenvectors as good as the given ones), unless that span is
// not closed under P or the span of the vectors and their images holds more
// levels than the cluster (a merged pair, mixed or nearly pure).
std::vector<ClassifiedLevel> treat(std::span<const BlockLevel> levels, int first, int count,
                                   rovib::ExchangeOperator& exchange, lanczos::BlockOperator& h,
                                   parallel::ThreadTeam& team, const ExchangeSettings& settings) {
  const int dim = h.dim(), m = count;
  const double low = levels[first].energy - settings.cluster,
               high = levels[first + count - 1].energy + settings.cluster;
  Span span;
  span.x.assign(m, std::vector<double>(dim));
  span.px = span.hx = span.x;
  for (int i = 0; i < m; ++i) {
    const std::span<const double> v = levels[first + i].vector;
    std::copy(v.begin(), v.end(), span.x[i].begin());
    exchange.apply(v, span.px[i], team);
    h.apply(v, span.hx[i], team);
  }
  // Within the span of the vectors (nothing to rotate for one vector).
  Candidates within;
  within.closed = false;
  if (m > 1) within = rotate(span, low, high, settings.residual_max);
  // With their images: X = [V, PV], PX = [PV, P^2 V], HX = [HV, H PV]. Taken
  // where the vectors' span is not closed, or where it finds more levels (the
  // partner of a nearly pure vector of a merged pair).
  for (int i = 0; i < m; ++i) {
    std::vector<double> twice(dim), image(dim);
    exchange.apply(span.px[i], twice, team);
    h.apply(span.px[i], image, team);
    span.x.push_back(span.px[i]);
    span.px.push_back(std::move(twice));
    span.hx.push_back(std::move(image));
  }
  Candidates with_images = rotate(span, low, high, settings.residual_max);
  const bool more = with_images.levels.size() > static_cast<std::size_t>(m);
  Candidates& found = !within.closed || more ? with_images : within;
  std::vector<ClassifiedLevel>& kept = found.levels;
  if (static_cast<int>(kept.size()) < m || (m == 1 && kept.size() == 1)) return {};
  for (ClassifiedLevel& level : kept) {
    double best = -1.0;
    for (int i = 0; i < m; ++i) {
      const double o = dot(levels[first + i].vector, level.vector);
      if (o * o > best) {
        best = o * o;
        level.source = first + i;
      }
    }
  }
  std::stable_sort(kept.begin(), kept.end(),
                   [](const ClassifiedLevel& a, const ClassifiedLevel& b) { return a.energy < b.energy; });
  return kept;
}

}  // namespace

void small_symmetric_eigen(std::span<const double> a, int n, std::vector<double>& values,
                           std::vector<double>& vectors) {
  assert(a.size() >= static_cast<std::size_t>(n) * n);
  const auto at = [n](int i, int j) { return static_cast<std::size_t>(i) + static_cast<std::size_t>(n) * j; };
  std::vector<double> m(static_cast<std::size_t>(n) * n);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) m[at(i, j)] = i == j ? a[at(i, i)] : 0.5 * (a[at(i, j)] + a[at(j, i)]);
  std::vector<double> v(static_cast<std::size_t>(n) * n, 0.0);
  for (int i = 0; i < n; ++i) v[at(i, i)] = 1.0;
  // Cyclic sweeps until the off-diagonal part is below rounding of the
  // diagonal (or zero); each rotation zeroes one element.
  for (int sweep = 0; sweep < 100; ++sweep) {
    double off = 0.0, diagonal = 0.0;
    for (int j = 0; j < n; ++j) {
      diagonal = diagonal + m[at(j, j)] * m[at(j, j)];
      for (int i = 0; i < j; ++i) off = off + m[at(i, j)] * m[at(i, j)];
    }
    if (off == 0.0 || off <= 1e-32 * diagonal) break;
    for (int p = 0; p < n; ++p)
      for (int q = p + 1; q < n; ++q) {
        const double apq = m[at(p, q)];
        if (apq == 0.0) continue;
        const double theta = (m[at(q, q)] - m[at(p, p)]) / (2.0 * apq);
        const double tangent = (theta >= 0 ? 1.0 : -1.0) / (std::abs(theta) + std::sqrt(theta * theta + 1.0));
        const double c = 1.0 / std::sqrt(tangent * tangent + 1.0), s = tangent * c;
        for (int k = 0; k < n; ++k) {
          const double mkp = m[at(k, p)], mkq = m[at(k, q)];
          m[at(k, p)] = c * mkp - s * mkq;
          m[at(k, q)] = s * mkp + c * mkq;
        }
        for (int k = 0; k < n; ++k) {
          const double mpk = m[at(p, k)], mqk = m[at(q, k)];
          m[at(p, k)] = c * mpk - s * mqk;
          m[at(q, k)] = s * mpk + c * mqk;
        }
        for (int k = 0; k < n; ++k) {
          const double vkp = v[at(k, p)], vkq = v[at(k, q)];
          v[at(k, p)] = c * vkp - s * vkq;
          v[at(k, q)] = s * vkp + c * vkq;
        }
      }
  }
  std::vector<int> order(n);
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int x, int y) { return m[at(x, x)] < m[at(y, y)]; });
  values.resize(n);
  vectors.assign(static_cast<std::size_t>(n) * n, 0.0);
  for (int j = 0; j < n; ++j) {
    values[j] = m[at(order[j], order[j])];
    for (int i = 0; i < n; ++i) vectors[at(i, j)] = v[at(i, order[j])];
  }
}

std::vector<ClassifiedLevel> classify_exchange(std::span<const BlockLevel> levels, rovib::ExchangeOperator& exchange,
                                               lanczos::BlockOperator& hamiltonian, parallel::ThreadTeam& team,
                                               const ExchangeSettings& settings) {
  const int count = static_cast<int>(levels.size());
  std::vector<double> value(count), image(exchange.dim());
  for (int l = 0; l < count; ++l) {
    assert(static_cast<int>(levels[l].vector.size()) == exchange.dim());
    exchange.apply(levels[l].vector, image, team);
    value[l] = dot(levels[l].vector, image);
  }
  std::vector<ClassifiedLevel> out;
  for (int first = 0; first < count;) {
    int last = first;
    while (last + 1 < count && levels[last + 1].energy - levels[last].energy < settings.cluster) ++last;
    bool pure = true;
    for (int l = first; l <= last; ++l) pure = pure && 1.0 - std::abs(value[l]) <= settings.pure;
    std::vector<ClassifiedLevel> treated;
    if (!pure) treated = treat(levels, first, last - first + 1, exchange, hamiltonian, team, settings);
    if (treated.empty()) {
      for (int l = first; l <= last; ++l) {
        ClassifiedLevel level;
        level.source = l;
        level.energy = levels[l].energy;
        level.bound = levels[l].bound;
        level.exchange = value[l];
        out.push_back(std::move(level));
      }
    } else {
      for (ClassifiedLevel& level : treated) out.push_back(std::move(level));
    }
    first = last + 1;
  }
  return out;
}

}  // namespace wexla::assignment
