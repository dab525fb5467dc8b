#pragma once
// The potential of the triatomic in Radau coordinates.
//
// radau_surface(masses): the water surface `pots` (hartree) at the bond
// geometry of the Radau distances R1, R2 (bohr) and x, the cosine of the angle
// between the Radau vectors: (r1, r2, cb) = radtobond(R1, R2, x) with the
// molecule's masses (electron masses; only their ratios enter), the angle
// portable::acos(cb). The surface is the same for every isotopologue; the
// masses place the canonical point. Not capped: the bases cap it at their
// ceiling. Pure function. For Masses::water() the bits of the Radau transform
// with the completed constants record's masses.
//
// RadauPotential: any potential of (R1, R2, x) in hartree, for example a model
// without angular dependence in tests. The bases evaluate it once per grid
// point at construction, never in the Hamiltonian action.
#include <functional>

#include "potential/radau.h"
#include "rovib/masses.h"

namespace wexla::rovib {

using RadauPotential = std::function<double(double R1, double R2, double x)>;

RadauPotential radau_surface(const Masses& masses);

}  // namespace wexla::rovib
