/*
 * Fills slot 0 of the potential table and finds its minimum in one pass. The cap is applied before
 * the comparison, so the reported minimum is always a value that was stored.
 */
#include "wexla-1/potential_grid.h"

#include "common/format.h"

namespace wexla {

PotentialMinimum potential_grid(std::span<const double, kGridPoints> xrad1, std::span<const double, kGridPoints> xrad2,
                                const Potential& pot, WorkArea& area, LineSink& log) {
  // Stored values never exceed kVcap, so the first point already replaces this start.
  PotentialMinimum low{100000.0, 0.0, 0.0};
  for (int i = 1; i <= kGridPoints; ++i) {
    const double q1 = xrad1[i - 1];
    for (int j = 1; j <= kGridPoints; ++j) {
      const double q3 = xrad2[j - 1];
      double v = pot(q1, q3);
      if (v > kVcap) v = kVcap;
      area.vpot[grid_index(0, i, j)] = v;
      if (v < low.vmin) low = {v, q1, q3};
    }
  }
  const std::string minimum = FreeLine().text("  vmin=").num(low.vmin).str();
  log.line(minimum);
  log.line(minimum);
  log.line(FreeLine().num(low.q1min).num(low.q3min).str());
  return low;
}

}  // namespace wexla
