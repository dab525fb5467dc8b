/*
 * Turns two lengths and a cosine into two bond lengths and an angle, then evaluates the surface
 * there. potv leaves the conversion to potv_geometry, which reads the shared record on each call
 * and picks one of three formulas, so a changed record takes effect at the next call.
 */
#include "potential/potv.h"

#include <cmath>

#include "common/portable_math.h"
#include "potential/pots.h"

namespace wexla {

MassRecord mass;

namespace {

// |cs| beyond this counts as collinear: the Jacobi formulas would lose the angle.
constexpr double kCollinear = 0.999999999999991;

BondGeometry jacobi(double gpar1, double a, double b, double cs) {
  const double p = gpar1 * a;
  const double q = (1.0 - gpar1) * a;
  // Must precede the formulas below: at cs = 1 with b = p, d1 would be 0 and theta 0/0. For gpar1
  // = 0.5, a = 3, b = 1, cs = 1, p = q = 1.5 gives 0.5 and 2.5.
  if (b == 0.0 || cs >= kCollinear) return {std::abs(p - b), q + b, portable::acos(-1.0)};
  if (cs <= -kCollinear) return {p + b, std::abs(q - b), portable::acos(-1.0)};
  const double d1 = std::sqrt(p * p + b * b - 2.0 * p * b * cs);
  const double d2 = std::sqrt(q * q + b * b + 2.0 * q * b * cs);
  const double theta = portable::acos((d2 * d2 + d1 * d1 - a * a) / (2.0 * d1 * d2));
  return {d1, d2, theta};
}

BondGeometry general(double gpar1, double gpar2, double a, double b, double cs) {
  // Divides by both parameters; the early returns in potv_geometry keep zeros out.
  const double k = 1.0 - 1.0 / (gpar1 * gpar2);
  const double p1 = (1.0 - 1.0 / gpar1) * a / (gpar2 * k);
  const double p2 = (1.0 - 1.0 / gpar2) * b / (gpar1 * k);
  const double bp = b - p2;
  const double ap = a - p1;
  const double d1 = std::sqrt(bp * bp + p1 * p1 + 2.0 * p1 * bp * cs) / (1.0 - gpar1);
  const double d2 = std::sqrt(ap * ap + p2 * p2 + 2.0 * p2 * ap * cs) / (1.0 - gpar2);
  // H-H distance, the side opposite theta in the law of cosines below.
  const double d3 = std::sqrt(p1 * p1 + p2 * p2 - 2.0 * p1 * p2 * cs);
  const double theta = portable::acos((d2 * d2 + d1 * d1 - d3 * d3) / (2.0 * d1 * d2));
  return {d1, d2, theta};
}

}  // namespace

BondGeometry potv_geometry(double a, double b, double cs) {
  const double gpar1 = mass.gpar1();
  const double gpar2 = mass.gpar2();
  if (gpar1 == 0.0) return {a, b, portable::acos(cs)};
  if (gpar2 == 0.0) return jacobi(gpar1, a, b, cs);
  return general(gpar1, gpar2, a, b, cs);
}

double potv(double a, double b, double cs) {
  const BondGeometry g = potv_geometry(a, b, cs);
  return pots(g.r1, g.r2, g.theta);
}

}  // namespace wexla
