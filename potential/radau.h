#pragma once
// Conversions between bond coordinates and Radau coordinates of a triatomic
// A1-A2-A3 with central atom A2 (for water: H, O, H).
//
// Bond coordinates: r1 = |A2->A1|, r2 = |A2->A3| and cb, the cosine of the angle
// between the two bond vectors. Radau coordinates: R1, R2, the distances of A1 and
// A3 from the Radau canonical point, and cR, the cosine of the angle between the two
// Radau vectors. The canonical point lies on the line from A2 to the centre of mass
// of A1 and A3, the fraction 1 - alpha of the way, alpha = sqrt(m2 / (m1 + m2 + m3));
// in Radau vectors the kinetic energy has no cross term. The Radau vectors are
//   A r1 + B r2  and  (A - 1) r1 + (1 + B) r2   (r1, r2 the bond vectors),
//   A = 1 + m1 (alpha - 1) / (m1 + m3),  B = (alpha - 1) m3 / (m1 + m3).
// radtobond is the same map with alpha replaced by 1/alpha, its exact inverse, so
// radtobond(bondtorad(x)) returns x to rounding.
//
// Masses m1, m2, m3: given explicitly (AtomMasses, any molecule with the central
// atom 2), or amh1, amo, amh2 of a constants record, by default the shared `bdata`
// (the record's versions pass its three masses to the explicit ones: the same
// bits). Only their ratios enter, so amu (the values at load) and electron masses
// (after complete_bdata) give the same result to rounding. Lengths in any unit;
// the results come back in the same unit.
//
// For water (bdata masses) alpha = 0.9423826859231, A = 0.97119134296155,
// B = -0.02880865703844998; at the surface minimum r1 = r2 = 1.8102076791032335 bohr,
// cb = -0.2503740383823295: R1 = R2 = 1.7718344321012343, cR = -0.30512010354200647
// (kRadauEquilibrium).
//
// Inputs are taken by value and the result is returned, so converting in place
// (assigning the result to the variables that held the input) is safe: all inputs
// are read before any output is written.
//
// Pure functions: no state, no I/O, no allocation, no checks. Zero distances or cb
// outside [-1, 1] give NaN or infinite values (a square root of a negative, a
// division by zero), passed back unchanged. Cost: about 50 flops and 3 square roots.
#include "potential/bdata.h"

namespace wexla {

// Masses of atom 1, the central atom 2 and atom 3, all in one unit (positive).
struct AtomMasses {
  double m1;
  double m2;
  double m3;
};

// The coefficients of the map from bond vectors to Radau vectors for `masses`:
// alpha, A and B above (radau_map(m).A r1 + radau_map(m).B r2 is the vector from
// the canonical point to atom 1). Forward map only; the inverse has 1/alpha.
struct RadauMap {
  double alpha;
  double A;
  double B;
};
RadauMap radau_map(const AtomMasses& masses);

struct BondCoords {
  double r1;  // |A2->A1|
  double r2;  // |A2->A3|
  double cb;  // cosine of the angle A1-A2-A3
};

struct RadauCoords {
  double R1;  // canonical point to A1
  double R2;  // canonical point to A3
  double cR;  // cosine of the angle between the two Radau vectors
};

RadauCoords bondtorad(double r1, double r2, double cb, const AtomMasses& masses);
BondCoords radtobond(double R1, double R2, double cR, const AtomMasses& masses);
RadauCoords bondtorad(double r1, double r2, double cb, const Bdata& masses = bdata);
BondCoords radtobond(double R1, double R2, double cR, const Bdata& masses = bdata);

// The surface minimum of water in bond coordinates (potential/pots.h): the
// equilibrium geometry of every isotopologue, whose Radau coordinates depend on
// the masses.
inline constexpr BondCoords kBondEquilibrium = {1.8102076791032335, 1.8102076791032335, -0.2503740383823295};

// The surface minimum of water in Radau coordinates: bondtorad of
// kBondEquilibrium with the masses as loaded
// (in electron masses the cosine differs in its last digits). The reference
// geometry of the radial grids and the pictures of the bend.
inline constexpr RadauCoords kRadauEquilibrium = {1.7718344321012343, 1.7718344321012343, -0.30512010354200647};

inline RadauCoords bondtorad(const BondCoords& b, const Bdata& masses = bdata) {
  return bondtorad(b.r1, b.r2, b.cb, masses);
}
inline BondCoords radtobond(const RadauCoords& r, const Bdata& masses = bdata) {
  return radtobond(r.R1, r.R2, r.cR, masses);
}
inline RadauCoords bondtorad(const BondCoords& b, const AtomMasses& masses) {
  return bondtorad(b.r1, b.r2, b.cb, masses);
}
inline BondCoords radtobond(const RadauCoords& r, const AtomMasses& masses) {
  return radtobond(r.R1, r.R2, r.cR, masses);
}

}  // namespace wexla
