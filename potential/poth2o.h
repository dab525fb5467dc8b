#pragma once
// Normal-coordinate front end of the water surface.
//
// poth2o(q1, q2, q3): energy in hartree at mass-weighted normal-coordinate
// displacements (amu^1/2 bohr) along the symmetric stretch q1, the bend q2 and the
// antisymmetric stretch q3 from the fixed reference geometry.
// v(q1, q3): the same with the bend held at q2 = 0; the entry used by the grid
// builders and the potential grid.
namespace wexla {

double poth2o(double q1, double q2, double q3);
double v(double q1, double q3);

}  // namespace wexla
