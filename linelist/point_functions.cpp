/*
 * Builds the two ingredients of the angular integrals, the point functions of a block and a
 * quadrature rule, and joins them in one table. PointBasis takes its points and coefficients from
 * gsleg once, and values() combines them with sylm's functions at any x. weighted_values() calls
 * values() at each point of a rule from gauss_legendre(), reusing one work buffer.
 */
#include "linelist/point_functions.h"

#include <cassert>
#include <cmath>
#include <cstddef>
#include <numbers>

#include "angular/gsleg.h"
#include "angular/legendre.h"
#include "common/portable_math.h"

namespace wexla::linelist {

namespace {

// gsleg's points and coefficients of order m with n functions (all accepted).
void point_basis(int m, int n, std::vector<double>& x, std::vector<double>& u) {
  x.assign(n, 0.0);
  u.assign(static_cast<std::size_t>(n) * n, 0.0);
  std::vector<double> t(static_cast<std::size_t>(n) * n);
  // gsleg receives the count as a variable, and the assertion below requires it to be still n
  // afterwards.
  int count = n;
  gsleg(n, count, x, t, m, u);
  assert(count == n);
}

}  // namespace

PointBasis::PointBasis(int k, int n) : k_(k), n_(n) {
  assert(k >= 0 && n >= 1 && n <= kLegm);
  point_basis(k, n, x_, u_);
}

void PointBasis::values(double x, std::span<double> out, std::span<double> work) const {
  assert(out.size() >= static_cast<std::size_t>(n_) && work.size() >= static_cast<std::size_t>(n_) + 1);
  sylm(n_, n_ - 1, k_, x, work);
  const double sign = k_ % 2 == 0 ? 1.0 : -1.0;
  for (int j = 0; j < n_; ++j) {
    // The coefficients of function j are contiguous from n j, so the inner loop runs through
    // memory in order.
    const double* u = u_.data() + static_cast<std::size_t>(n_) * j;
    double s = 0.0;
    for (int a = 0; a < n_; ++a) s = s + u[a] * work[a];
    out[j] = sign * s;
  }
}

Quadrature gauss_legendre(int points) {
  assert(points >= 1 && points <= kLegm);
  const int N = points;
  Quadrature rule;
  rule.points.resize(N);
  rule.weights.resize(N);
  // P_N and its derivative at z by the three-term recursion.
  auto legendre = [N](double z, double& p, double& dp) {
    double p1 = 1.0, p2 = 0.0;
    for (int j = 1; j <= N; ++j) {
      const double p3 = p2;
      p2 = p1;
      // For N = 2 and z = 0.5 the passes give 0.5, then (3 * 0.5 * 0.5 - 1) / 2 = -0.125.
      p1 = ((2.0 * j - 1.0) * z * p2 - (j - 1.0) * p3) / j;
    }
    p = p1;
    dp = N * (z * p1 - p2) / (z * z - 1.0);
  };
  for (int i = 0; i < (N + 1) / 2; ++i) {
    // The minus sign starts the search at the most negative zero, which makes the points ascend.
    // For N = 2 the start is -0.588, and Newton's steps lead to -0.577.
    double z = -portable::cos(std::numbers::pi * (i + 0.75) / (N + 0.5));
    double p = 0.0, dp = 0.0;
    // The cap ends the loop even if rounding keeps the step above the tolerance.
    for (int iteration = 0; iteration < 100; ++iteration) {
      legendre(z, p, dp);
      const double step = p / dp;
      z = z - step;
      if (std::abs(step) <= 1e-16) break;
    }
    if (N % 2 == 1 && i == N / 2) z = 0.0;
    // Evaluated again because dp still belongs to the point before the last step, or before z was
    // set to 0.
    legendre(z, p, dp);
    const double w = 2.0 / ((1.0 - z * z) * (dp * dp));
    rule.points[i] = z, rule.points[N - 1 - i] = -z;
    rule.weights[i] = rule.weights[N - 1 - i] = w;
  }
  return rule;
}

std::vector<double> weighted_values(const PointBasis& basis, const Quadrature& rule) {
  const int n = basis.n(), N = rule.size();
  std::vector<double> table(static_cast<std::size_t>(N) * n), work(n + 1);
  for (int q = 0; q < N; ++q) {
    const std::span<double> row(table.data() + static_cast<std::size_t>(q) * n, n);
    basis.values(rule.points[q], row, work);
    // Each table carries the square root, so a product of two entries at the same point carries
    // the full weight.
    const double root = std::sqrt(rule.weights[q]);
    for (double& v : row) v = root * v;
  }
  return table;
}

}  // namespace wexla::linelist
