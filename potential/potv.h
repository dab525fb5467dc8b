#pragma once
// Second entry to the water surface, for callers that work in other internal
// coordinates of the triatomic: two distances a, b (bohr) and the cosine cs of an
// angle between them. Which coordinates a, b, cs are is selected by two parameters
// of the shared record `mass`; potv converts them to the two O-H distances d1, d2
// and the bond angle and returns pots(d1, d2, angle) in hartree.
//
// The record starts all zero and nothing in the system writes it, so unless a
// caller stores gpar1 / gpar2 first, potv works in bond coordinates. The case is
// chosen by exact comparison with zero:
//
//   gpar1 == 0 (gpar2 ignored), bond coordinates:
//     a, b = the two O-H distances, cs = cosine of the H-O-H angle;
//     potv = pots(a, b, arccos(cs)).
//
//   gpar1 != 0, gpar2 == 0, Jacobi-type coordinates:
//     a = H-H distance; P = point of the H-H segment at p = gpar1 a from the first
//     hydrogen and q = (1 - gpar1) a from the second; b = distance P to O;
//     cs = cosine of the angle between P->first H and P->O (gpar1 = 1/2: P is the
//     midpoint). With O on the axis the molecule is linear, angle pi:
//       b == 0 or cs >= 0.999999999999991   d1 = |p - b|, d2 = q + b;
//       else cs <= -0.999999999999991       d1 = p + b,   d2 = |q - b|;
//       else  d1 = sqrt(p^2 + b^2 - 2 p b cs), d2 = sqrt(q^2 + b^2 + 2 q b cs),
//             angle = arccos((d2^2 + d1^2 - a^2) / (2 d1 d2)).
//
//   gpar1 != 0, gpar2 != 0, general two-parameter coordinates: with vectors A, B
//     of lengths a, b and cosine cs between them, the bond vectors are
//       r1 = (A + gpar2 B) / (1 - gpar1 gpar2),  r2 = (B + gpar1 A) / (1 - gpar1 gpar2),
//     that is A = r1 - gpar2 r2, B = r2 - gpar1 r1 (distances measured from points
//     on the bonds); d1 = |r1|, d2 = |r2|, the angle between r1 and r2.
//     Meaningful for gpar1, gpar2 != 1 and gpar1 gpar2 != 1.
//
// Reads gpar1 and gpar2 only; writes no shared record, no I/O, no allocation.
// No checks: cs outside [-1, 1], zero distances, gpar1 or gpar2 = 1 or
// gpar1 gpar2 = 1 give NaN or infinite values, passed on unchanged (`pots` of a NaN
// geometry is NaN). Cost: one `pots` plus a handful of square roots and one or two
// arccos.
#include <array>

#include "potential/pots.h"

namespace wexla {

// The shared parameter record of potv: eight 64-bit values, all zero at program
// start. Only the 4th (gpar1) and 5th (gpar2) have a meaning; the others are room
// reserved for callers and read by no routine of the system.
struct MassRecord {
  std::array<double, 8> value{};

  double& gpar1() { return value[3]; }
  double gpar1() const { return value[3]; }
  double& gpar2() { return value[4]; }
  double gpar2() const { return value[4]; }
};

// The one instance. A caller selecting a coordinate system stores, e.g.,
// `mass.gpar1() = 0.5;` before calling potv. Not synchronised: set it before any
// concurrent use of potv.
extern MassRecord mass;

// The bond geometry (d1, d2, angle) of coordinates (a, b, cs) in the system
// selected by `mass`: exactly what potv hands to `pots`.
BondGeometry potv_geometry(double a, double b, double cs);

// Energy in hartree at coordinates (a, b, cs) of the system selected by `mass`:
// pots of potv_geometry(a, b, cs).
double potv(double a, double b, double cs);

}  // namespace wexla
