#pragma once
// The pieces of a run that depend on the molecule (--isotopologue, --masses).
//
// A molecule with equal end masses runs the A1/B2 path of app.h with
// molecule_basis and molecule_surface: the radial grid optimized along R1
// with the molecule's end mass and equilibrium, the surface with its masses;
// water keeps the bits of rovib::Basis(p) and the default Surface.
//
// A molecule with unequal end masses (HDO) has no exchange symmetry:
// run_asymmetric solves the single J = 0 block on the full R1 x R2 x x grid
// (rovib::RotationalBasis of J = 0, rovib::RotationalHamiltonian as one
// Lanczos block, block 0 fixing the limit), every level A'; labels by
// assignment::assign_asymmetric_labels (v1 along R1, v2 the bend, v3 along
// R2); the geometry and the edge weights on the full grid; the table, CSV or
// JSON, --svg-spectrum and --check-convergence (R2's points enlarged with
// R1's: radial points nr2 + 6, the range's nr2 in proportion) as for the
// symmetric path. Refused before any work (status 2): --save-states and
// --svg-wavefunction, which are written for the symmetric half grids.
#include "assignment/zero_order.h"
#include "common/line_sink.h"
#include "rovib/basis.h"
#include "rovib/isotopologues.h"
#include "wexla-3d/options.h"

namespace wexla::app3d {

// The symmetric basis of the molecule (masses.symmetric()).
rovib::Basis molecule_basis(const rovib::Isotopologue& molecule, const rovib::BasisParameters& parameters);

// The surface and equilibrium the molecule's labels are defined on.
assignment::Surface molecule_surface(const rovib::Isotopologue& molecule);

// The run of a molecule with unequal end masses; returns the exit status as
// run() does.
int run_asymmetric(const Options& options, LineSink& out, LineSink& messages);

}  // namespace wexla::app3d
