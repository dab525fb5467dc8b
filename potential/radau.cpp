#include "potential/radau.h"

#include <cmath>

namespace wexla {

namespace {

struct Vec3 {
  double a, b, c;
};

// The linear map of both transforms, with `f` = alpha (bond -> Radau) or 1/alpha
// (Radau -> bond): new vectors A u1 + B u2 and (A - 1) u1 + (1 + B) u2 of the old
// vectors u1, u2 (lengths x1, x2, cosine c between them).
Vec3 radau_map(double f, const Bdata& m, double x1, double x2, double c) {
  const double m1 = m.amh1;
  const double m3 = m.amh2;
  const double a = 1.0 + m1 * (f - 1.0) / (m1 + m3);
  const double b = (f - 1.0) * m3 / (m1 + m3);
  const double am = a - 1.0;
  const double bp = 1.0 + b;
  const double x1sq = x1 * x1;
  const double x2sq = x2 * x2;
  const double y1 = std::sqrt(a * a * x1sq + b * b * x2sq + 2.0 * a * b * x1 * x2 * c);
  const double y2 = std::sqrt(am * am * x1sq + bp * bp * x2sq + 2.0 * am * bp * x1 * x2 * c);
  const double cy = (a * am * x1sq + b * bp * x2sq + (b * am + a * bp) * x1 * x2 * c) / (y1 * y2);
  return {y1, y2, cy};
}

double alpha(const Bdata& m) { return std::sqrt(m.amo / (m.amh1 + m.amo + m.amh2)); }

}  // namespace

RadauCoords bondtorad(double r1, double r2, double cb, const Bdata& masses) {
  const Vec3 y = radau_map(alpha(masses), masses, r1, r2, cb);
  return {y.a, y.b, y.c};
}

BondCoords radtobond(double R1, double R2, double cR, const Bdata& masses) {
  const Vec3 y = radau_map(1.0 / alpha(masses), masses, R1, R2, cR);
  return {y.a, y.b, y.c};
}

}  // namespace wexla
