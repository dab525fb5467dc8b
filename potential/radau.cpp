#include "potential/radau.h"

#include <cmath>

namespace wexla {

namespace {

struct Vec3 {
  double a, b, c;
};

// A and B of both transforms, with `f` = alpha (bond -> Radau) or 1/alpha
// (Radau -> bond).
double coefficient_a(double f, const AtomMasses& m) { return 1.0 + m.m1 * (f - 1.0) / (m.m1 + m.m3); }
double coefficient_b(double f, const AtomMasses& m) { return (f - 1.0) * m.m3 / (m.m1 + m.m3); }

// The linear map of both transforms: new vectors A u1 + B u2 and
// (A - 1) u1 + (1 + B) u2 of the old vectors u1, u2 (lengths x1, x2, cosine c
// between them).
Vec3 linear_map(double f, const AtomMasses& m, double x1, double x2, double c) {
  const double a = coefficient_a(f, m);
  const double b = coefficient_b(f, m);
  const double am = a - 1.0;
  const double bp = 1.0 + b;
  const double x1sq = x1 * x1;
  const double x2sq = x2 * x2;
  const double y1 = std::sqrt(a * a * x1sq + b * b * x2sq + 2.0 * a * b * x1 * x2 * c);
  const double y2 = std::sqrt(am * am * x1sq + bp * bp * x2sq + 2.0 * am * bp * x1 * x2 * c);
  const double cy = (a * am * x1sq + b * bp * x2sq + (b * am + a * bp) * x1 * x2 * c) / (y1 * y2);
  return {y1, y2, cy};
}

double alpha(const AtomMasses& m) { return std::sqrt(m.m2 / (m.m1 + m.m2 + m.m3)); }

AtomMasses atoms(const Bdata& b) { return {b.amh1, b.amo, b.amh2}; }

}  // namespace

RadauMap radau_map(const AtomMasses& masses) {
  const double f = alpha(masses);
  return {f, coefficient_a(f, masses), coefficient_b(f, masses)};
}

RadauCoords bondtorad(double r1, double r2, double cb, const AtomMasses& masses) {
  const Vec3 y = linear_map(alpha(masses), masses, r1, r2, cb);
  return {y.a, y.b, y.c};
}

BondCoords radtobond(double R1, double R2, double cR, const AtomMasses& masses) {
  const Vec3 y = linear_map(1.0 / alpha(masses), masses, R1, R2, cR);
  return {y.a, y.b, y.c};
}

RadauCoords bondtorad(double r1, double r2, double cb, const Bdata& masses) {
  return bondtorad(r1, r2, cb, atoms(masses));
}

BondCoords radtobond(double R1, double R2, double cR, const Bdata& masses) {
  return radtobond(R1, R2, cR, atoms(masses));
}

}  // namespace wexla
