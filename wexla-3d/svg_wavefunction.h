#pragma once
// A picture of one level's wavefunction, so a user sees what its label means:
// two maps of |psi|^2 (colour: the value relative to the map's largest,
// square-root scale) with the nodes of psi, a colour key below.
//   left   on (R1, R2), |psi|^2 summed over the angle (the probability of each
//          pair of distances); its nodes are those of psi at the grid angle
//          holding most of |psi|^2, whose angle and share are stated
//   right  on the symmetric stretch R1 = R2 against the angle (for a B2 level,
//          which vanishes there, beside it: R2 the grid point below R1): the
//          cut itself, whose share of |psi|^2 is stated
// Each grid point is one rectangle spanning half-way to its neighbours. The
// nodes are the zero contour of psi interpolated between the grid points
// (output/plot_geometry.h), where |psi| is at least 1 % of its largest. Each
// map's axes span the box holding at least 99.9 % of its density (each axis
// dropping at most 0.025 % at each end), widened by 5 % at each side, within
// the grid. Well-formed XML, every number finite, on any grid (from 2 points
// per coordinate).
#include <span>

#include "common/line_sink.h"
#include "problem/table.h"
#include "rovib/basis.h"

namespace wexla::app3d {

// `full` holds the level's values on the full grid (rovib::Basis::unpack).
void write_wavefunction_svg(const rovib::Basis& basis, const problem::LevelRow& row, std::span<const double> full,
                            LineSink& out);

}  // namespace wexla::app3d
