#pragma once
// The analytic potential energy surface of water in bond coordinates.
//
// pots(r1, r2, theta): energy in hartree for the two O-H distances r1, r2 in bohr
// and the H-O-H angle theta in radians. The one definition of the surface shape;
// every other potential entry converts its coordinates to these and calls it.
//
// Form: a polynomial (coefficients in cm-1) in one Morse-type variable per bond,
//   y = 1 - exp(-2.2260000705718994 (0.529177188873291 r - 0.9579206109046936)),
// (r converted to angstrom; y = 0 at equilibrium, -> 1 as the bond breaks, < 0 when
// compressed) and the shifted cosine x = cos(theta) + 0.2503740383823295, symmetric
// under bond exchange; plus a hydrogen-hydrogen repulsion in cm-1
//   V_HH = 50 exp(-22 s d) + 10 exp(-13.5 s d),
//   d = 0.529177188873291 (r_HH - 1.1900000131130213), r_HH in bohr,
// whose exponents are damped by a switching factor s in (0, 1] that falls to 0 as the
// molecule spreads out (V_HH -> 60 cm-1).
// The sum is divided by 219474.625 cm-1 per hartree (the surface's own factor; the
// rest of the system uses 219474.64, and `bdata` is not read).
//
// Values worth knowing:
//   well bottom r1 = r2 = 1.8102076791032335, theta = 1.8238629063943974 (104.4996°):
//   all polynomial terms vanish, v = 8.193768137130242e-10 (the repulsion only);
//   a linear molecule (theta = pi) is accepted;
//   a bond stretched without limit gives a finite value (y -> 1, s d -> 0);
//   below r_HH = 1.19 bohr the repulsion grows steeply.
// Exchanging r1 and r2 gives the same value to rounding (not always bit for bit).
//
// A pure function: no state, no I/O, no allocation, no checks. Keep geometries
// physical (r1, r2 > 0, theta in [0, pi]); a NaN input, or a square-root argument
// that rounding makes slightly negative, gives NaN, passed back unchanged.
// Cost: about 90 flops, 5 exponentials, 2 tanh, 3 square roots, 1 cosine.
namespace wexla {

double pots(double r1, double r2, double theta);

// The coordinates of `pots`: the two O-H distances (bohr) and the H-O-H angle
// (radians). What the other potential entries compute before calling it.
struct BondGeometry {
  double r1;
  double r2;
  double theta;
};

}  // namespace wexla
