#pragma once
// The two test problems of the level table, shared by its tests.
#include <vector>

#include "tridiagonal/lanczos_matrix.h"
#include "wexla-levels/level_table.h"

namespace wexla::testing {

// A tridiagonal matrix with planted copies: diagonal entries (hartree) joined by
// couplings of 1e-10, so that each entry is an eigenvalue to rounding and a
// repeated entry is a copy (perturbed by a few 1e-16). Below 30000 cm-1:
//   0.02 five times, 0.035 three times, 0.05 once, 0.06 twice, 0.06 + 5e-9 once
//   (1.1e-3 cm-1 above: a distinct level, a near-coincident pair with 0.06);
// above: 0.2 twice. The last two rows (0.045 and 0.07, coupled by 0.003) are tied
// to the step left out by beta(kl) = 0.01: their values are not converged.
// sk is 1 on the rows of 0.02, 0.05, 0.06 (symmetric levels), 1e-8 on the others.
LanczosMatrix planted_matrix();

struct PlantedLevel {
  double energy;  // cm-1
  int copies;
  Symmetry symmetry;
};
// The levels of planted_matrix() below 30000 cm-1, ascending.
std::vector<PlantedLevel> planted_levels();
inline constexpr int kPlantedUnconverged = 2;

// An operator with a symmetric/antisymmetric splitting: 30 mirror pairs of grid
// sites, each with the 2 x 2 block [[e + d, c], [c, e - d]]; d = 1e-7 c breaks the
// mirror symmetry slightly, and one pair has c so small (levels 0.1 cm-1 apart)
// and d = 1e-2 c, so that its antisymmetric state carries a weight of 5e-3 of the
// symmetric one: above the A1 threshold, decided by the pair rule. The component-sum vector is all ones on the sites;
// the start vector has an antisymmetric part of 1e-3. 240 plain Lanczos steps.
struct MirrorProblem {
  LanczosMatrix matrix;
  std::vector<double> energies;      // exact eigenvalues below 30000 cm-1, ascending
  std::vector<Symmetry> symmetries;  // the mostly symmetric state of a pair is A1
};
MirrorProblem mirror_problem();

}  // namespace wexla::testing
