#pragma once
// A picture of one level's wavefunction, so a user sees what its label means:
// two maps of |psi|^2 on the grid points (colour: the value relative to the
// map's largest), left on (R1, R2) at the grid angle nearest the equilibrium,
// right on the symmetric stretch R1 = R2 against the angle (for a B2 level,
// which vanishes there, beside it: R2 the grid point below R1); a colour key
// below. Each grid point is one rectangle spanning half-way to its neighbours.
// Well-formed XML, every number finite.
#include <span>

#include "common/line_sink.h"
#include "rovib/basis.h"
#include "wexla-3d/table.h"

namespace wexla::app3d {

// `full` holds the level's values on the full grid (rovib::Basis::unpack).
void write_wavefunction_svg(const rovib::Basis& basis, const LevelRow& row, std::span<const double> full,
                            LineSink& out);

}  // namespace wexla::app3d
