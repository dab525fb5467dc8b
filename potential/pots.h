#pragma once
// The analytic potential energy surface of water in bond coordinates.
//
// pots(r1, r2, theta): energy in hartree (zero at the bottom of the well) for the
// two O-H distances r1, r2 in bohr and the H-O-H angle theta in radians. A pure
// function: no state, no I/O, no checks (unphysical input gives NaN, passed back).
namespace wexla {

double pots(double r1, double r2, double theta);

}  // namespace wexla
