#pragma once
// The capped potential on the 70 x 70 product grid.
#include <functional>
#include <span>

#include "common/line_sink.h"
#include "wexla-1/work_area.h"

namespace wexla {

// Ceiling of the tabulated potential, hartree.
inline constexpr double kVcap = 0.18374246655887108;

// Lowest tabulated value and the grid point where it was first found.
struct PotentialMinimum {
  double vmin = 0.0;
  double q1min = 0.0;
  double q3min = 0.0;
};

// Potential in hartree at the displacements (q1, q3); wexla-1 passes the surface v.
using Potential = std::function<double(double q1, double q3)>;

// For i = 1..70 (outer) and j = 1..70 (inner) evaluates pot(xrad1(i), xrad2(j))
// once, replaces a value strictly greater than kVcap by kVcap (a value equal to it
// stays) and stores it in vpot(0, i, j). The minimum starts at 100000.0 and is
// replaced only by a strictly smaller value, so of equal lowest values the first
// in loop order (smallest i, then smallest j) is reported.
// Writes three free-format lines to `log`: "  vmin=" with the minimum, the same
// line again, then q1min and q3min. Overwrites slot 0 of area.vpot only. The
// potential is taken to be finite; nothing checks it. Cost: 4900 calls of pot.
PotentialMinimum potential_grid(std::span<const double, kGridPoints> xrad1, std::span<const double, kGridPoints> xrad2,
                                const Potential& pot, WorkArea& area, LineSink& log);

}  // namespace wexla
