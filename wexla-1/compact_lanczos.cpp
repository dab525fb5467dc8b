/*
 * Runs the Lanczos recursion on slot 0 in compact storage. load comes first, then step for
 * successive k, because each step uses the beta and the two vectors left by the one before; store
 * copies the state back out.
 */
#include "wexla-1/compact_lanczos.h"

#include <cmath>
#include <utility>

namespace wexla {

void CompactLanczos::load(std::span<const double, kMatrixSize> t1, std::span<const double, kMatrixSize> t2,
                          const WorkArea& area, const GridVector& phi0a) {
  t_.load(t1, t2);
  // An earlier run may have ended with the pointers swapped.
  x0_ = &a_;
  xa_ = &b_;
  v_.gather(area.vpot, 0);
  x0_->gather(area.phi0, 0);
  xa_->gather(phi0a, 0);
  y_.data.fill(0.0);
  beta_ = 0.0;
}

LanczosRecord CompactLanczos::step(std::int32_t k) {
  compact_hphi(t_, v_, *x0_, y_);
  const double* x0 = x0_->data.data();
  const double* xa = xa_->data.data();
  double* y = y_.data.data();
  const double beta = beta_;

  double sk = 0.0;
  double alpha = 0.0;
  for (int i = 0; i < kGridPoints; ++i) {
    const int row = kCompactLd * i;
    for (int e = row; e < row + kGridPoints; ++e) {
      sk += x0[e];
      // beta is still the previous step's value, 0.0 right after load.
      alpha += (y[e] - beta * xa[e]) * x0[e];
    }
  }
  double ss = 0.0;
  for (int i = 0; i < kGridPoints; ++i) {
    const int row = kCompactLd * i;
    for (int e = row; e < row + kGridPoints; ++e) {
      const double t = (y[e] - alpha * x0[e]) - beta * xa[e];
      y[e] = t;
      ss += t * t;
    }
  }
  beta_ = std::sqrt(ss);
  if (beta_ != 0.0) {
    // The older vector is no longer needed, so its buffer takes the new one and nothing is copied.
    std::swap(x0_, xa_);
    double* next = x0_->data.data();
    // Element by element over the padded vector: the padding of y is zero.
    for (std::size_t e = 0; e < kCompactSize; ++e) next[e] = y[e] / beta_;
  }
  return {k, alpha, beta_, sk};
}

void CompactLanczos::store(WorkArea& area, GridVector& phi0a) const {
  x0_->scatter(area.phi0, 0);
  y_.scatter(area.phi1, 0);
  xa_->scatter(phi0a, 0);
}

}  // namespace wexla
