/*
 * Picks default grids by limit and molecule, and words the ways in which a run's grid falls
 * outside them. A table of bands is searched for the first top that holds the limit, and the
 * band's point counts replace those of a default-constructed grid. The note functions rebuild that
 * default for the same limit and compare the run's grid with it, so the choice and the notes rest
 * on the same tables. Water takes its own path through default_grid and grid_notes; other
 * molecules first get a table from their masses.
 */
#include "problem/default_grid.h"

#include <array>
#include <string>

#include "output/format_string.h"
#include "potential/constants.h"

namespace wexla::problem {

using output::format;

namespace {

// Tops must ascend, because the search stops at the first that fits and the last entry also gives
// the checked limit.
constexpr std::array<GridBand, 3> kBands = {{
    {16000.0, 26, 30},
    {19000.0, 27, 34},
    {20000.0, 29, 34},
}};

// Water's bands for hydrogen ends on 16O; H2-17O and H2-18O pack their bend
// overtones closer (0 11 0 below 16000 cm-1 moves by 0.005 cm-1 on water's 30
// angular points), so their first band has 32.
constexpr std::array<MoleculeBand, 3> kWaterLikeBands = {{
    {16000.0, 26, 26, 30},
    {19000.0, 27, 27, 34},
    {20000.0, 29, 29, 34},
}};
constexpr std::array<MoleculeBand, 3> kHeavyOxygenWaterBands = {{
    {16000.0, 26, 26, 32},
    {19000.0, 27, 27, 34},
    {20000.0, 29, 29, 34},
}};

// The first band ends at 12000 here, not at 16000 as in the water tables. Both radial counts are
// equal in each row, as exchange symmetry requires.
constexpr std::array<MoleculeBand, 3> kD2OBands = {{
    {12000.0, 25, 25, 35},
    {16000.0, 29, 29, 40},
    {20000.0, 34, 34, 44},
}};

// The radial counts differ by distance: R1 has one point fewer than R2 in the first band and three
// more in the other two.
constexpr std::array<MoleculeBand, 3> kHDOBands = {{
    {12000.0, 24, 25, 31},
    {16000.0, 29, 26, 35},
    {20000.0, 33, 30, 38},
}};

// Hydrogen-like end masses, u: below this the water bands serve.
constexpr double kLightEndAmu = 1.5;

}  // namespace

// Symmetry is tested first, so m1 speaks for both ends in the mass test after it. The oxygen test
// is strict: a central mass of exactly kO16 takes the water-like table. The spans view constants
// of static lifetime and stay valid for the caller.
std::span<const MoleculeBand> molecule_bands(const rovib::Isotopologue& m) {
  if (!m.symmetric()) return kHDOBands;
  if (m.m1 >= kLightEndAmu) return kD2OBands;
  return m.m2 > atomic_mass::kO16 ? std::span<const MoleculeBand>(kHeavyOxygenWaterBands)
                                  : std::span<const MoleculeBand>(kWaterLikeBands);
}

MoleculeGrid default_molecule_grid(const rovib::Isotopologue& molecule, double limit_cm1) {
  MoleculeGrid g;
  if (molecule.is_water()) {
    g.basis = default_grid(limit_cm1);
    g.nr2 = g.basis.nr;
    return g;
  }
  const std::span<const MoleculeBand> bands = molecule_bands(molecule);
  // Starting from the last band covers a limit above every top. For unequal ends at 13000, the top
  // 12000 fails and 16000 holds, giving nr 29, nr2 26 and nx 35.
  const MoleculeBand* band = &bands.back();
  for (const MoleculeBand& b : bands) {
    if (limit_cm1 <= b.limit_top_cm1) {
      band = &b;
      break;
    }
  }
  // Only the point counts are replaced; the primitive points, radial range and ceiling keep their
  // default-constructed values.
  g.basis.nr = band->nr1;
  g.nr2 = band->nr2;
  g.basis.nx = band->nx;
  return g;
}

// The three notes are independent, so one run can get them all, in this order. Water returns
// before the test for unnamed masses.
std::vector<std::string> molecule_grid_notes(const rovib::Isotopologue& molecule, const MoleculeGrid& grid,
                                             double limit_cm1) {
  if (molecule.is_water()) return grid_notes(grid.basis, limit_cm1);
  std::vector<std::string> notes;
  const MoleculeGrid d = default_molecule_grid(molecule, limit_cm1);
  const rovib::BasisParameters& b = grid.basis;
  const bool two = !molecule.symmetric();
  std::string smaller;
  // Joins the failing directions into one list, such as "--nr 24 below 26, --nx 28 below 30"; it
  // stays empty when no direction is smaller.
  const auto add = [&](bool is_smaller, const std::string& what) {
    if (is_smaller) smaller += (smaller.empty() ? "" : ", ") + what;
  };
  add(b.nr < d.basis.nr, format("%s %d below %d", two ? "--nr1" : "--nr", b.nr, d.basis.nr));
  if (two) add(grid.nr2 < d.nr2, format("--nr2 %d below %d", grid.nr2, d.nr2));
  add(b.nr_primitive < d.basis.nr_primitive,
      format("--nr-primitive %d below %d", b.nr_primitive, d.basis.nr_primitive));
  // The comparison turns round for r_min, since a larger lower end narrows the range.
  add(b.r_min > d.basis.r_min, format("--r-min %g above %g", b.r_min, d.basis.r_min));
  add(b.r_max < d.basis.r_max, format("--r-max %g below %g", b.r_max, d.basis.r_max));
  add(b.nx < d.basis.nx, format("--nx %d below %d", b.nx, d.basis.nx));
  add(b.ceiling < d.basis.ceiling, format("--ceiling %g below %g", b.ceiling, d.basis.ceiling));
  if (!smaller.empty()) {
    notes.push_back(
        format("the grid is smaller than the default of %s for --limit %g (%s): only the default grids were "
               "checked to converge every level to %g cm-1; --check-convergence measures how far these "
               "levels move",
               molecule.name.c_str(), limit_cm1, smaller.c_str(), kConvergedCm1));
  }
  const double top = molecule_bands(molecule).back().limit_top_cm1;
  // A limit equal to the top is still within the checks and gives no note.
  if (limit_cm1 > top) {
    notes.push_back(
        format("--limit %g is above %g cm-1, the highest limit a default grid of this molecule was "
               "checked for (every level to %g cm-1): the defaults are those of %g",
               limit_cm1, top, kConvergedCm1, top));
  }
  // Given even when the grid and the limit pass, because the masses alone chose the table.
  if (!molecule.named) {
    notes.push_back(
        format("the masses %.12g, %.12g, %.12g u are none of the named isotopologues: the default grid "
               "is that of the nearest family, checked only for the named molecules",
               molecule.m1, molecule.m2, molecule.m3));
  }
  return notes;
}

std::span<const GridBand> grid_bands() { return kBands; }

double checked_limit_cm1() { return kBands.back().limit_top_cm1; }

// A limit equal to a top belongs to that band: 16000 gives 26 and 30, 17500 gives 27 and 34.
rovib::BasisParameters default_grid(double limit_cm1) {
  const GridBand* band = &kBands.back();
  for (const GridBand& b : kBands) {
    if (limit_cm1 <= b.limit_top_cm1) {
      band = &b;
      break;
    }
  }
  rovib::BasisParameters p;
  p.nr = band->nr;
  p.nx = band->nx;
  return p;
}

std::vector<std::string> grid_notes(const rovib::BasisParameters& grid, double limit_cm1) {
  std::vector<std::string> notes;
  // The default depends on the limit, so one grid can pass at a low limit and not at a higher one:
  // 26 and 30 points give no note at 16000, but at 18000 they read "--nr 26 below 27, --nx 30
  // below 34".
  const rovib::BasisParameters d = default_grid(limit_cm1);
  std::string smaller;
  const auto add = [&](bool is_smaller, const std::string& what) {
    if (is_smaller) smaller += (smaller.empty() ? "" : ", ") + what;
  };
  add(grid.nr < d.nr, format("--nr %d below %d", grid.nr, d.nr));
  add(grid.nr_primitive < d.nr_primitive, format("--nr-primitive %d below %d", grid.nr_primitive, d.nr_primitive));
  add(grid.r_min > d.r_min, format("--r-min %g above %g", grid.r_min, d.r_min));
  add(grid.r_max < d.r_max, format("--r-max %g below %g", grid.r_max, d.r_max));
  add(grid.nx < d.nx, format("--nx %d below %d", grid.nx, d.nx));
  add(grid.ceiling < d.ceiling, format("--ceiling %g below %g", grid.ceiling, d.ceiling));
  if (!smaller.empty()) {
    notes.push_back(
        format("the grid is smaller than the default for --limit %g (%s): only the default grids were "
               "checked to converge every level to %g cm-1; --check-convergence measures how far these "
               "levels move",
               limit_cm1, smaller.c_str(), kConvergedCm1));
  }
  // Beyond the last top, d already holds the last band, so the counts printed are those of the
  // limit the note names.
  if (limit_cm1 > checked_limit_cm1()) {
    notes.push_back(
        format("--limit %g is above %g cm-1, the highest limit a default grid was checked for (every "
               "level to %g cm-1): the defaults are those of %g (--nr %d, --nx %d); --check-convergence "
               "measures how far these levels move, larger --nr and --nx bring them in",
               limit_cm1, checked_limit_cm1(), kConvergedCm1, checked_limit_cm1(), d.nr, d.nx));
  }
  return notes;
}

}  // namespace wexla::problem
