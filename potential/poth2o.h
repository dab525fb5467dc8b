#pragma once
// Normal-coordinate front end of the water surface.
//
// The grid builders and the potential grid work in the mass-weighted normal
// coordinates of H2O: q1 (symmetric stretch), q2 (bend), q3 (antisymmetric stretch),
// displacements from a fixed reference geometry, each in amu^1/2 bohr. Along any of
// them the kinetic energy is that of a particle of 1 amu (1822.887427 electron
// masses), the mass the grid builders use for both stretches.
//
// The map to the surface is linear in Cartesian space: the atom positions are
//   X[k] = q1 vl1[k] + rexyz[k] + q2 vl2[k] + q3 vl3[k]      (k = 0..8, summed so)
// and from them come the two O-H distances, the H-O-H angle (law of cosines) and
// the energy of `pots`. The tables are constants; nothing is symmetrised.
//
// Pure functions: no state, no I/O, no allocation, no checks. The reference
// geometry is not exactly symmetric (the bonds differ in the 7th digit) and is near,
// not at, the bottom of the surface: v(0, 0) = 3.125163451148574e-07 hartree, and
// v(0, q3) differs from v(0, -q3) by about 1.4e-7 hartree at q3 = 0.2.
// For displacements that make the atoms collinear or coincide, rounding can push the
// arccos argument outside [-1, 1] or make a distance 0: the result is then NaN (or
// whatever `pots` gives) and is passed back unchanged, as is a NaN input.
// Cost: a few dozen flops, three square roots, one arccos and one `pots`.
#include <array>

#include "potential/pots.h"

namespace wexla {

// Cartesian tables, bohr: atom 1 = O, atoms 2, 3 = H, each atom (x, y, z) in turn;
// the molecule lies in the x-z plane. kRexyz is the reference geometry (centre of
// mass at the origin for O 15.99491461956 and H 1.00782503207 amu); kVl1, kVl2, kVl3
// the displacement per unit q1, q2, q3 (mass-weighted orthonormal normal modes that
// keep the centre of mass and satisfy the Eckart condition about kRexyz).
inline constexpr std::array<double, 9> kRexyz = {-0.123908054, 0.0,         1.26e-7, 0.98325459, 0.0,
                                                 -1.431216541, 0.983256137, 0.0,     1.431214542};
inline constexpr std::array<double, 9> kVl1 = {0.04864, 0.0, 0.0, -0.38601, 0.0, 0.57301, -0.38601, 0.0, -0.57301};
inline constexpr std::array<double, 9> kVl2 = {-0.06805, 0.0, 0.0, 0.53999, 0.0, 0.40961, 0.53999, 0.0, -0.40961};
inline constexpr std::array<double, 9> kVl3 = {0.0, 0.0, -0.06759, -0.41493, 0.0, 0.53637, 0.41493, 0.0, 0.53637};

// The bond coordinates at normal-coordinate displacement (q1, q2, q3), exactly those
// that `poth2o` hands to `pots` (r1 to atom 2, r2 to atom 3). q1 > 0 shortens both bonds, q3 > 0 shortens r1 and
// lengthens r2, q2 mainly changes the angle.
BondGeometry normal_geometry(double q1, double q2, double q3);

// Energy in hartree (zero at the well bottom of `pots`) at displacement (q1, q2, q3)
// in amu^1/2 bohr: pots(r1, r2, theta) of normal_geometry(q1, q2, q3).
double poth2o(double q1, double q2, double q3);

// The same with the bend held at q2 = 0: exactly poth2o(q1, 0, q3). The potential
// entry of the grid builders and of the product-grid potential.
double v(double q1, double q3);

}  // namespace wexla
