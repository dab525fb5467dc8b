#pragma once
// The potential of the J = 0 problem in Radau coordinates.
//
// radau_potential(R1, R2, x): the water surface `pots` (hartree) at the bond
// geometry of the Radau distances R1, R2 (bohr) and x, the cosine of the angle
// between the Radau vectors: (r1, r2, cb) = radtobond(R1, R2, x), the angle
// portable::acos(cb). Not capped: the basis caps it at its ceiling. Needs the
// masses of `bdata` (either unit: only their ratios enter). Pure function.
//
// RadauPotential: any potential of (R1, R2, x) in hartree, for example a model
// without angular dependence in tests. The basis evaluates it once per grid
// point at construction, never in the Hamiltonian action.
#include <functional>

namespace wexla::rovib {

using RadauPotential = std::function<double(double R1, double R2, double x)>;

double radau_potential(double R1, double R2, double x);

}  // namespace wexla::rovib
