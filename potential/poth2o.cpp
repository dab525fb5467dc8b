#include "potential/poth2o.h"

#include <cmath>

#include "common/portable_math.h"
#include "potential/pots.h"

namespace wexla {

namespace {

// Squared distance between atoms i and j (0-based) of a nine-component position set,
// summed over x, y, z in that order.
double squared_distance(const std::array<double, 9>& x, int i, int j) {
  double sum = 0.0;
  for (int c = 0; c < 3; ++c) {
    const double d = x[3 * i + c] - x[3 * j + c];
    sum += d * d;
  }
  return sum;
}

}  // namespace

BondGeometry normal_geometry(double q1, double q2, double q3) {
  std::array<double, 9> x;
  for (int k = 0; k < 9; ++k) {
    x[k] = q1 * kVl1[k] + kRexyz[k] + q2 * kVl2[k] + q3 * kVl3[k];
  }
  const double r1 = std::sqrt(squared_distance(x, 0, 1));
  const double r2 = std::sqrt(squared_distance(x, 0, 2));
  const double rhh = std::sqrt(squared_distance(x, 1, 2));
  const double theta = portable::acos((r1 * r1 + r2 * r2 - rhh * rhh) / (2.0 * r1 * r2));
  return {r1, r2, theta};
}

double poth2o(double q1, double q2, double q3) {
  const BondGeometry g = normal_geometry(q1, q2, q3);
  return pots(g.r1, g.r2, g.theta);
}

double v(double q1, double q3) { return poth2o(q1, 0.0, q3); }

}  // namespace wexla
