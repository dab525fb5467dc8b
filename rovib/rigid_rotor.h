#pragma once
// The molecule as a rigid rotor at the surface's equilibrium geometry: its
// rotational constants and the levels of the rigid asymmetric top, an estimate
// made before any solve (of where the levels of a J begin, for instance).
//
// The geometry is the surface minimum kBondEquilibrium (both bonds r_e, the
// angle theta_e), the same for every isotopologue; the masses are the
// molecule's. The principal moments of inertia of the planar molecule about
// its centre of mass, I_a <= I_b <= I_c (I_c = I_a + I_b), give the constants
// A = 1 / (2 I_a), B = 1 / (2 I_b), C = 1 / (2 I_c) in hartree with I in
// electron masses times bohr^2, converted to cm-1 by kAutocm. For water A =
// 27.381, B = 14.578, C = 9.513 cm-1: the equilibrium constants, not those of
// the ground vibrational state (27.88, 14.51, 9.28 observed), which the
// vibration's average of 1/I makes larger in A. So the estimate of a level is
// good to some per cent at low Ka; it knows nothing of centrifugal
// distortion, which lowers the high-Ka levels of large J by thousands of cm-1.
//
// The levels of J: the eigenvalues of
//   H = A J_a^2 + B J_b^2 + C J_c^2
// in the symmetric-top functions |J K> about the a axis, diagonal
// (B + C)/2 [J(J + 1) - K^2] + A K^2, coupled from K to K + 2 by
// (B - C)/4 sqrt([J(J + 1) - K(K + 1)] [J(J + 1) - (K + 1)(K + 2)]); the even
// and the odd K form two tridiagonal matrices, each solved by Sturm bisection
// (tridiagonal/sturm.h): the same bits on every machine. Cost: (2J + 1)^2
// times some hundred divisions.
#include <vector>

#include "rovib/isotopologues.h"

namespace wexla::rovib {

struct RotationalConstants {
  double a = 0, b = 0, c = 0;  // cm-1, a >= b >= c
};

// The constants of `molecule` at the surface minimum.
RotationalConstants equilibrium_rotational_constants(const Isotopologue& molecule);

// The 2J + 1 levels of J (J >= 0) of the rigid top of `constants`, cm-1
// above its J = 0 level (which is 0), ascending.
std::vector<double> rigid_rotor_levels(const RotationalConstants& constants, int J);

}  // namespace wexla::rovib
