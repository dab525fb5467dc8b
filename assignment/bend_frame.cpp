/*
 * Measures how much of a rotating level lies on each product of a stretch state and a bend state,
 * after turning its components into a frame that follows the bend. The constructor tabulates what
 * does not depend on the level: the point functions, the turn at each quadrature angle and the
 * bend functions with the quadrature weights folded in. weights then contracts a level with these
 * tables, writing only to the caller's w and work, so the object stays unchanged between levels.
 */
#include "assignment/bend_frame.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstddef>

#include "angular/wigner_d.h"

namespace wexla::assignment {
namespace {

// s(K) of the Wang components of a block starting at kmin.
double wang_factor(int K, int kmin) {
  if (K == 0) return 1.0;
  const double r = std::sqrt(0.5);
  // For K < 0 the sign follows the parity of kmin - K: with kmin = 1, K = -1 gives +r and K = -2
  // gives -r.
  return K > 0 || (kmin - K) % 2 == 0 ? r : -r;
}

}  // namespace

double bend_frame_factor(double m1, double r1e, double m3, double r2e) {
  const double a = m1 * r1e * r1e, c = m3 * r2e * r2e;
  // The equal case also covers both terms being zero, where the quotient would be 0/0. For equal
  // lengths with m1 = 1 and m3 = 3, f is 0.25 and the axis stays nearer R2.
  return a == c ? 0.5 : a / (a + c);
}

BendFrame::BendFrame(const ProjectionBases& bases, const QuadratureRule& rule, int J, int kmin, double factor,
                     const BendSet& bend, std::span<const int> states, int nb)
    : states_(states.begin(), states.end()), blocks_(J - kmin + 1), n_(bases.n()), q_(static_cast<int>(rule.x.size())),
      nb_(nb) {
  assert(bases.kmax() >= J && q_ >= J + n_ && bend.nx == n_ && nb >= 1 && nb <= n_);
  const int B = blocks_, n = n_, q = q_;
  phi_.assign(static_cast<std::size_t>(B) * n * q, 0.0);
  std::vector<double> values(n);
  for (int b = 0; b < B; ++b)
    for (int t = 0; t < q; ++t) {
      point_functions(bases, kmin + b, rule.x[t], values);
      for (int a = 0; a < n; ++a) phi_[(static_cast<std::size_t>(b) * n + a) * q + t] = values[a];
    }

  const int size = 2 * J + 1;
  std::vector<double> d(static_cast<std::size_t>(size) * size);
  d_.assign(static_cast<std::size_t>(B) * B * q, 0.0);
  for (int t = 0; t < q; ++t) {
    wigner_d(J, -factor * std::acos(rule.x[t]), d);
    for (int bp = 0; bp < B; ++bp)
      for (int b = 0; b < B; ++b) {
        const int kp = kmin + bp, k = kmin + b;
        double sum = 0.0;
        for (int sp = 0; sp < (kp == 0 ? 1 : 2); ++sp) {
          const int Kp = sp == 0 ? kp : -kp;
          for (int s = 0; s < (k == 0 ? 1 : 2); ++s) {
            const int K = s == 0 ? k : -k;
            // K runs from -J to J, so J is added to index the matrix: for J = 2, K' = -1 and K = 2
            // read element 1 + 5 * 4 = 21.
            const double element = d[static_cast<std::size_t>(Kp + J) + static_cast<std::size_t>(size) * (K + J)];
            sum = sum + (wang_factor(Kp, kmin) * wang_factor(K, kmin)) * element;
          }
        }
        d_[(static_cast<std::size_t>(bp) * B + b) * q + t] = sum;
      }
  }

  // w_t chi_b^(s)(x_t) from the bend state's values at the order-0 points.
  std::vector<double> zero(static_cast<std::size_t>(n) * q);
  for (int t = 0; t < q; ++t) {
    // Order 0 whatever kmin is, because the bend states are expanded on the J = 0 angular points.
    point_functions(bases, 0, rule.x[t], values);
    for (int a = 0; a < n; ++a) zero[static_cast<std::size_t>(a) * q + t] = values[a];
  }
  bend_.assign(states_.size() * nb * q, 0.0);
  for (std::size_t i = 0; i < states_.size(); ++i) {
    const double* chi = bend.vectors.data() + static_cast<std::size_t>(n) * n * states_[i];
    for (int b = 0; b < nb; ++b) {
      double* out = bend_.data() + (i * nb + b) * q;
      for (int a = 0; a < n; ++a) {
        const double c = chi[static_cast<std::size_t>(n) * b + a];
        const double* z = zero.data() + static_cast<std::size_t>(a) * q;
        for (int t = 0; t < q; ++t) out[t] = out[t] + c * z[t];
      }
      // Folding in w_t here leaves the overlap in weights a plain dot product over t.
      for (int t = 0; t < q; ++t) out[t] = rule.w[t] * out[t];
    }
  }
}

// One buffer serves three arrays laid end to end: B n radial sums, then B q values before the turn
// and B q after it. weights splits work in the same order, so the two must change together.
std::size_t BendFrame::work_size() const {
  return static_cast<std::size_t>(blocks_) * n_ + 2 * static_cast<std::size_t>(blocks_) * q_;
}

void BendFrame::weights(const StretchSet& stretch, std::span<const double> psi, std::span<double> w,
                        std::span<double> work) const {
  const int B = blocks_, n = n_, q = q_, m = stretch.points;
  assert(psi.size() == static_cast<std::size_t>(B) * m * n && w.size() >= states_.size() * nb_ &&
         work.size() >= work_size());
  double* a = work.data();
  double* f = a + static_cast<std::size_t>(B) * n;
  double* g = f + static_cast<std::size_t>(B) * q;
  for (std::size_t i = 0; i < states_.size(); ++i) {
    const double* phi_s = stretch.vectors.data() + static_cast<std::size_t>(m) * states_[i];
    // The radial sums, each row of n outputs along p.
    std::fill(a, a + static_cast<std::size_t>(B) * n, 0.0);
    // Summing out the m radial points first leaves n numbers per block, so the cost of the later
    // steps does not depend on m.
    for (int b = 0; b < B; ++b) {
      double* ab = a + static_cast<std::size_t>(b) * n;
      const double* part = psi.data() + static_cast<std::size_t>(b) * m * n;
      for (int p = 0; p < m; ++p) {
        const double c = phi_s[p];
        const double* row = part + static_cast<std::size_t>(p) * n;
        for (int k = 0; k < n; ++k) ab[k] = ab[k] + c * row[k];
      }
    }
    // The projections' functions at the rule's points, turned into the frame.
    std::fill(f, f + static_cast<std::size_t>(B) * q, 0.0);
    for (int b = 0; b < B; ++b) {
      double* fb = f + static_cast<std::size_t>(b) * q;
      for (int k = 0; k < n; ++k) {
        const double c = a[static_cast<std::size_t>(b) * n + k];
        const double* table = phi_.data() + (static_cast<std::size_t>(b) * n + k) * q;
        for (int t = 0; t < q; ++t) fb[t] = fb[t] + c * table[t];
      }
    }
    std::fill(g, g + static_cast<std::size_t>(B) * q, 0.0);
    // Each turned component mixes the functions of every block, so all of f must be complete by
    // now, and g needs storage of its own.
    for (int bp = 0; bp < B; ++bp) {
      double* gb = g + static_cast<std::size_t>(bp) * q;
      for (int b = 0; b < B; ++b) {
        const double* db = d_.data() + (static_cast<std::size_t>(bp) * B + b) * q;
        const double* fb = f + static_cast<std::size_t>(b) * q;
        for (int t = 0; t < q; ++t) gb[t] = gb[t] + db[t] * fb[t];
      }
    }
    for (int b = 0; b < nb_; ++b) {
      const double* chi = bend_.data() + (i * nb_ + b) * q;
      double weight = 0.0;
      for (int bp = 0; bp < B; ++bp) {
        const double* gb = g + static_cast<std::size_t>(bp) * q;
        double overlap = 0.0;
        for (int t = 0; t < q; ++t) overlap = overlap + chi[t] * gb[t];
        // The squares are added component by component; summing the overlaps first would let
        // components of opposite sign cancel.
        weight = weight + overlap * overlap;
      }
      w[i * nb_ + b] = weight;
    }
  }
}

}  // namespace wexla::assignment
