/*
 * Picks the default grid for an energy limit from a short table of bands, and words the notes for
 * a grid or limit outside what was checked. Both answers rest on that one table: grid_notes asks
 * default_grid for the default at the same limit and compares the given grid with it.
 */
#include "wexla-3d/grid_rule.h"

#include <array>
#include <string>

#include "output/format_string.h"

namespace wexla::app3d {

using output::format;

namespace {

// Ordered by rising limit, which default_grid and checked_limit_cm1 both need: the first takes the
// first band that reaches the limit, the second reads the last entry as the highest.
constexpr std::array<GridBand, 3> kBands = {{
    {16000.0, 26, 30},
    {19000.0, 27, 34},
    {20000.0, 29, 34},
}};

}  // namespace

std::span<const GridBand> grid_bands() { return kBands; }

double checked_limit_cm1() { return kBands.back().limit_top_cm1; }

rovib::BasisParameters default_grid(double limit_cm1) {
  // The last band is the fallback, so a limit of 25000 gets the 20000 grid; 17000 passes over
  // 16000 and stops at 19000. A limit equal to a band's top belongs to that band.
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
  const rovib::BasisParameters d = default_grid(limit_cm1);
  std::string smaller;
  // Gathers the shortfalls into one string, so that a single note names them all. A larger r_min
  // counts as smaller, since it cuts the range from the inside.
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
  // Independent of the note above: a small grid with a high limit gets both. A limit of exactly
  // 20000 gets none here.
  if (limit_cm1 > checked_limit_cm1()) {
    notes.push_back(
        format("--limit %g is above %g cm-1, the highest limit a default grid was checked for (every "
               "level to %g cm-1): the defaults are those of %g (--nr %d, --nx %d); --check-convergence "
               "measures how far these levels move, larger --nr and --nx bring them in",
               limit_cm1, checked_limit_cm1(), kConvergedCm1, checked_limit_cm1(), d.nr, d.nx));
  }
  return notes;
}

}  // namespace wexla::app3d
