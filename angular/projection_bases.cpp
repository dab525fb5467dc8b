/*
 * Builds the point bases of all orders once with gsleg, then forms the J-free coupling sums
 * between neighbouring orders from their coefficients. The constructor must finish every order
 * before the sums, because each sum reads two adjacent orders. Later calls only read this storage:
 * the coupling functions scale a stored sum by a factor of J and k, and point_functions expands an
 * order's functions at a given x.
 */
#include "angular/projection_bases.h"

#include <array>
#include <cassert>
#include <cmath>
#include <cstddef>

#include "angular/legendre.h"

namespace wexla {
namespace {

// J(J + 1) as angheg forms it.
double j_j1(int J) {
  const double dj = J;
  return dj * (dj + 1.0);
}

}  // namespace

ProjectionBases::ProjectionBases(int n, int kmax) : n_(n), kmax_(kmax) {
  assert(n >= 1 && kmax >= 0 && kmax + n - 1 <= kMaxAngularDegree);
  const std::size_t nn = static_cast<std::size_t>(n) * n;
  const std::size_t orders = static_cast<std::size_t>(kmax) + 1;
  x_.assign(orders * n, 0.0);
  t_.assign(orders * nn, 0.0);
  u_.assign(orders * nn, 0.0);
  // Neighbouring orders form kmax pairs, so both coupling arrays stay empty for kmax = 0.
  raising_.assign(kmax * nn, 0.0);
  lowering_.assign(kmax * nn, 0.0);

  for (int k = 0; k <= kmax; ++k) {
    int count = n;
    const std::size_t at = static_cast<std::size_t>(k);
    // Passing n as the leading dimension packs each order's matrices without gaps, which the
    // offsets k * nn rely on.
    gsleg(n, count, std::span(x_).subspan(at * n, n), std::span(t_).subspan(at * nn, nn), k,
          std::span(u_).subspan(at * nn, nn));
    assert(count == n);
  }

  // c_k(l, i) = u(k)(l - k + 1, i), 0-based: u(k)[(l - k) + n i].
  auto c = [&](int k, int l, int i) {
    return u_[static_cast<std::size_t>(k) * nn + (l - k) + static_cast<std::size_t>(n) * i];
  };
  std::array<double, kMaxAngularDegree + 1> root{};  // the degree factor of each l, per k
  for (int k = 0; k < kmax; ++k) {
    const double dk = k;
    // Only degrees present in both orders count: with n = 3 and k = 0, order 0 holds 0 .. 2 and
    // order 1 holds 1 .. 3, so l runs over 1 and 2.
    for (int l = k + 1; l <= k + n - 1; ++l) {
      const double dl = l;
      root[l] = std::sqrt(dl * (dl + 1.0) - dk * (dk + 1.0));
    }
    double* out = raising_.data() + static_cast<std::size_t>(k) * nn;
    for (int i2 = 0; i2 < n; ++i2)
      for (int i = 0; i < n; ++i) {
        double s = 0.0;
        for (int l = k + 1; l <= k + n - 1; ++l) s = s + root[l] * c(k + 1, l, i) * c(k, l, i2);
        out[i + static_cast<std::size_t>(n) * i2] = s;
      }
  }
  for (int k = 1; k <= kmax; ++k) {
    const double dk = k;
    for (int l = k; l <= k + n - 2; ++l) {
      const double dl = l;
      root[l] = std::sqrt(dl * (dl + 1.0) - dk * (dk - 1.0));
    }
    // Order 0 has nothing below it, so order k is stored in slot k - 1, the shift that lowering(k)
    // undoes.
    double* out = lowering_.data() + static_cast<std::size_t>(k - 1) * nn;
    for (int i2 = 0; i2 < n; ++i2)
      for (int i = 0; i < n; ++i) {
        double s = 0.0;
        for (int l = k; l <= k + n - 2; ++l) s = s + root[l] * c(k - 1, l, i) * c(k, l, i2);
        out[i + static_cast<std::size_t>(n) * i2] = s;
      }
  }
}

std::size_t ProjectionBases::storage_bytes() const {
  return (x_.size() + t_.size() + u_.size() + raising_.size() + lowering_.size()) * sizeof(double);
}

double raising_factor(int J, int k) {
  const double jj = j_j1(J);
  const double dk = k;
  // For J = 2 this gives sqrt(12) at k = 0, 2 at k = 1 and 0 at k = 2; beyond k = J the root's
  // argument is negative.
  return k == 0 ? std::sqrt(2.0 * jj) : std::sqrt(jj - dk * (dk + 1.0));
}

double lowering_factor(int J, int k) {
  const double jj = j_j1(J);
  const double dk = k;
  // Equals raising_factor(J, k - 1): for J = 2 and k = 2, sqrt(6 - 2) = 2.
  return k == 1 ? std::sqrt(2.0 * jj) : std::sqrt(jj - dk * (dk - 1.0));
}

void raising_coupling(const ProjectionBases& bases, int J, int k, std::span<double> out) {
  assert(k >= 0 && k < J && k < bases.kmax());
  const std::span<const double> sum = bases.raising(k);
  assert(out.size() >= sum.size());
  const double f = raising_factor(J, k);
  for (std::size_t e = 0; e < sum.size(); ++e) out[e] = f * sum[e];
}

void lowering_coupling(const ProjectionBases& bases, int J, int k, std::span<double> out) {
  assert(k >= 1 && k <= J && k <= bases.kmax());
  const std::span<const double> sum = bases.lowering(k);
  assert(out.size() >= sum.size());
  const double g = lowering_factor(J, k);
  for (std::size_t e = 0; e < sum.size(); ++e) out[e] = g * sum[e];
}

void point_functions(const ProjectionBases& bases, int k, double x, std::span<double> values) {
  const int n = bases.n();
  assert(k >= 0 && k <= bases.kmax() && values.size() >= static_cast<std::size_t>(n));
  std::array<double, kMaxAngularDegree + 2> p{};
  // sylm's values carry the same phase (-1)^k as the functions u refers to, so the sum below needs
  // no sign correction.
  sylm(kMaxAngularDegree + 1, n - 1, k, x, p);
  const std::span<const double> u = bases.u(k);
  for (int j = 0; j < n; ++j) {
    double s = 0.0;
    for (int a = 0; a < n; ++a) s = s + u[a + static_cast<std::size_t>(n) * j] * p[a];
    values[j] = s;
  }
}

}  // namespace wexla
