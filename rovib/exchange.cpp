/*
 * Builds lookup tables once, then applies the exchange in three stages per radial cell: expand the
 * input's angular coefficients onto the quadrature points, mix the k blocks pointwise, project
 * back onto the basis. The constructor tabulates the point functions, their weighted copies and
 * the mixing factors; row carries out the stages for one output row i1, and both apply overloads
 * run it over the rows. form and matrix go through apply into one shared member vector, so calls
 * on the same object must not overlap.
 */
#include "rovib/exchange.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "angular/gauss_legendre.h"
#include "angular/projection_bases.h"
#include "angular/wigner_d.h"

namespace wexla::rovib {
namespace {

// s(K) of the block's Wang components: 1 for K = 0, 1/sqrt 2 for K > 0 and
// (-1)^(kmin + K)/sqrt 2 for K < 0.
double wang_factor(int K, int kmin) {
  if (K == 0) return 1.0;
  const double r = std::sqrt(0.5);
  // kmin - K has the parity of kmin + K and is never negative here, since K < 0. For K = -1 it is
  // 1 when kmin = 0 (factor -r) and 2 when kmin = 1 (factor +r).
  return K > 0 || (kmin - K) % 2 == 0 ? r : -r;
}

}  // namespace

// The temporary bases and rule live until the delegated constructor returns, which is enough
// because only values computed from them are kept. For J = 1, n = 2 the rule has 7 / 2 = 3 points,
// exact to degree 5 = 3J + 2n - 2.
ExchangeOperator::ExchangeOperator(const RotationalBasis& basis)
    : ExchangeOperator(basis, ProjectionBases(basis.n(), basis.J()),
                       gauss_legendre(quadrature_points(basis.J(), basis.n()))) {}

ExchangeOperator::ExchangeOperator(const RotationalBasis& basis, const ProjectionBases& bases,
                                   const QuadratureRule& rule)
    : basis_(basis), blocks_(basis.blocks()), nr_(basis.nr1()), n_(basis.n()),
      q_(quadrature_points(basis.J(), basis.n())) {
  assert(basis.nr1() == basis.nr2() && std::equal(basis.r1().begin(), basis.r1().end(), basis.r2().begin()));
  assert(q_ <= kLegm && static_cast<int>(rule.x.size()) == q_ && bases.n() == n_ && bases.kmax() >= basis.J());
  const int J = basis.J(), kmin = basis.kmin(), B = blocks_, n = n_, q = q_;

  // The two tables hold the same functions in different index orders, so that the inner loops of
  // row read each of them contiguously: phi_ along p, projection_ along a.
  phi_.assign(static_cast<std::size_t>(B) * n * q, 0.0);
  projection_.assign(phi_.size(), 0.0);
  std::vector<double> values(n);
  for (int b = 0; b < B; ++b) {
    const int k = kmin + b;
    assert(std::equal(bases.x(k).begin(), bases.x(k).end(), basis.angular().x(k).begin()));
    for (int p = 0; p < q; ++p) {
      point_functions(bases, k, rule.x[p], values);
      for (int a = 0; a < n; ++a) {
        phi_[(static_cast<std::size_t>(b) * n + a) * q + p] = values[a];
        projection_[(static_cast<std::size_t>(b) * q + p) * n + a] = rule.w[p] * values[a];
      }
    }
  }

  d_.assign(static_cast<std::size_t>(B) * B * q, 0.0);
  const int size = 2 * J + 1;
  std::vector<double> d(static_cast<std::size_t>(size) * size);
  for (int p = 0; p < q; ++p) {
    wigner_d_cos(J, rule.x[p], d);
    for (int bp = 0; bp < B; ++bp)
      for (int b = 0; b < B; ++b) {
        const int kp = kmin + bp, k = kmin + b;
        double sum = 0.0;
        // k = 0 has a single component, so its loop runs once; otherwise it would be counted
        // twice. For J = 1 and k' = k = 1 the four terms add up to -1 at every x when kmin = 1,
        // and to -x when kmin = 0.
        for (int sp = 0; sp < (kp == 0 ? 1 : 2); ++sp) {
          const int Kp = sp == 0 ? kp : -kp;
          for (int s = 0; s < (k == 0 ? 1 : 2); ++s) {
            const int K = s == 0 ? k : -k;
            const double sign = K % 2 == 0 ? 1.0 : -1.0;
            const double element = d[static_cast<std::size_t>(Kp + J) + static_cast<std::size_t>(size) * (K + J)];
            sum = sum + (wang_factor(Kp, kmin) * wang_factor(K, kmin)) * sign * element;
          }
        }
        d_[(static_cast<std::size_t>(bp) * B + b) * q + p] = sum;
      }
  }

  work_.assign(static_cast<std::size_t>(nr_) * 2 * B * q, 0.0);
  applied_.assign(static_cast<std::size_t>(basis.dim()), 0.0);
}

// The outputs (., i1, ., .) from the inputs (., ., i1, .), with row i1's work.
void ExchangeOperator::row(std::span<const double> in, std::span<double> out, int i1) {
  // Row i1 writes only outputs with first radial index i1 and its own slice of work_, so rows can
  // run concurrently. It reads inputs from every row, which is why in and out must not share
  // storage.
  const int B = blocks_, n = n_, q = q_;
  double* f = work_.data() + static_cast<std::size_t>(i1) * 2 * B * q;
  double* g = f + static_cast<std::size_t>(B) * q;
  for (int i2 = 0; i2 < nr_; ++i2) {
    const int k0 = basis_.kmin();
    for (int b = 0; b < B; ++b) {
      double* fb = f + static_cast<std::size_t>(b) * q;
      std::fill(fb, fb + q, 0.0);
      // The radial indices are passed as (i2, i1) here and as (i1, i2) for the output: this is the
      // swap of the two distances.
      const double* v = in.data() + basis_.index(k0 + b, i2, i1, 0);
      for (int a = 0; a < n; ++a) {
        const double c = v[a];
        const double* table = phi_.data() + (static_cast<std::size_t>(b) * n + a) * q;
        for (int p = 0; p < q; ++p) fb[p] = fb[p] + c * table[p];
      }
    }
    for (int bp = 0; bp < B; ++bp) {
      double* gb = g + static_cast<std::size_t>(bp) * q;
      std::fill(gb, gb + q, 0.0);
      for (int b = 0; b < B; ++b) {
        const double* db = d_.data() + (static_cast<std::size_t>(bp) * B + b) * q;
        const double* fb = f + static_cast<std::size_t>(b) * q;
        for (int p = 0; p < q; ++p) gb[p] = gb[p] + db[p] * fb[p];
      }
    }
    for (int bp = 0; bp < B; ++bp) {
      double* o = out.data() + basis_.index(k0 + bp, i1, i2, 0);
      std::fill(o, o + n, 0.0);
      const double* gb = g + static_cast<std::size_t>(bp) * q;
      for (int p = 0; p < q; ++p) {
        const double* table = projection_.data() + (static_cast<std::size_t>(bp) * q + p) * n;
        const double c = gb[p];
        for (int a = 0; a < n; ++a) o[a] = o[a] + table[a] * c;
      }
    }
  }
}

void ExchangeOperator::apply(std::span<const double> in, std::span<double> out) {
  assert(static_cast<int>(in.size()) == dim() && static_cast<int>(out.size()) == dim() && in.data() != out.data());
  for (int i1 = 0; i1 < nr_; ++i1) row(in, out, i1);
}

void ExchangeOperator::apply(std::span<const double> in, std::span<double> out, parallel::ThreadTeam& team) {
  assert(static_cast<int>(in.size()) == dim() && static_cast<int>(out.size()) == dim() && in.data() != out.data());
  auto by_row = [&](int i1) { row(in, out, i1); };
  team.run(by_row, nr_);
}

double ExchangeOperator::form(std::span<const double> u, std::span<const double> v, parallel::ThreadTeam& team) {
  assert(static_cast<int>(u.size()) == dim());
  apply(v, applied_, team);
  double s = 0.0;
  for (std::size_t p = 0; p < u.size(); ++p) s = s + u[p] * applied_[p];
  return s;
}

void ExchangeOperator::matrix(std::span<const std::span<const double>> vectors, std::span<double> out,
                              parallel::ThreadTeam& team) {
  const std::size_t m = vectors.size();
  assert(out.size() >= m * m);
  for (std::size_t j = 0; j < m; ++j) {
    // Each column costs one apply and overwrites applied_. Both triangles are computed, not
    // mirrored, so they agree only to rounding.
    apply(vectors[j], applied_, team);
    for (std::size_t i = 0; i < m; ++i) {
      assert(static_cast<int>(vectors[i].size()) == dim());
      double s = 0.0;
      for (std::size_t p = 0; p < applied_.size(); ++p) s = s + vectors[i][p] * applied_[p];
      out[i + m * j] = s;
    }
  }
}

double ExchangeOperator::flops() const {
  // Per radial cell the expansion and the projection take 2 B n q each and the mixing 2 B^2 q.
  // With nr = 26, n = 30, J = 20, kmin = 0: B = 21, q = 60, giving 676 * 2520 * 81, about 1.4e8.
  return static_cast<double>(nr_) * nr_ * 2.0 * blocks_ * q_ * (2.0 * n_ + blocks_);
}

std::size_t ExchangeOperator::storage_bytes() const {
  return (phi_.size() + projection_.size() + d_.size() + work_.size() + applied_.size()) * sizeof(double);
}

}  // namespace wexla::rovib
