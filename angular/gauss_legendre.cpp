/*
 * Takes starting points from one order-0 gsleg call, then handles each point on its own: two
 * Newton steps first, and only then the weight, from the refined point.
 */
#include "angular/gauss_legendre.h"

#include <cassert>
#include <cstddef>

#include "angular/gsleg.h"
#include "angular/legendre.h"

namespace wexla {

QuadratureRule gauss_legendre(int q) {
  assert(q >= 1 && q <= kLegm);
  QuadratureRule rule{std::vector<double>(q), std::vector<double>(q)};
  std::vector<double> t(static_cast<std::size_t>(q) * q), u(t.size());
  int count = q;
  gsleg(q, count, rule.x, t, 0, u);
  assert(count == q);
  // sylm writes p(0) and p(1) even for q = 1, hence one value more than the sum reads.
  std::vector<double> p(static_cast<std::size_t>(q) + 1);
  for (int j = 0; j < q; ++j) {
    double& x = rule.x[j];
    for (int step = 0; step < 2; ++step) {
      // For q = 1 the recursion is skipped, since these already hold P_0 and P_1.
      double below = 1.0, top = x;  // P_{l-1}, P_l
      for (int l = 2; l <= q; ++l) {
        const double dl = l;
        const double next = ((2.0 * dl - 1.0) * x * top - (dl - 1.0) * below) / dl;
        below = top;
        top = next;
      }
      const double derivative = q * (below - x * top) / (1.0 - x * x);
      x = x - top / derivative;
    }
    sylm(q, q - 1, 0, rule.x[j], p);
    double s = 0.0;
    for (int l = 0; l < q; ++l) s = s + p[l] * p[l];
    rule.w[j] = 1.0 / s;
  }
  return rule;
}

}  // namespace wexla
