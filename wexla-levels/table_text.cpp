/*
 * Prints a finished LevelTable as text: the thresholds and rules in force, one row per level, a
 * closing count and, on request, the unconverged values. It decides nothing about the levels
 * themselves; it formats what the table holds and sends it line by line to the sink. The one thing
 * worked out here is the level nearest to each unconverged value, which relies on the levels being
 * in ascending order of energy.
 */
#include "wexla-levels/table_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "common/format.h"
#include "output/format_string.h"
#include "output/text_columns.h"

namespace wexla {

using output::format;

void write_table(const LevelTable& table, bool all, LineSink& out) {
  const Thresholds& t = table.thresholds;
  out.line(format(" Levels below %s cm-1 from %s (kl = %d) and %s", short_fixed(t.emax, 1).c_str(),
                  table.report_name.c_str(), table.kl, table.coefficient_name.c_str()));
  out.line(
      format(" converged: bound = |beta(kl) z(i,2)| * 219474.64 <= %.2e cm-1; copies merged within %.2e cm-1 "
             "+ bounds",
             t.bound_max, t.merge_tol));
  out.line(
      format(" symmetry: w = largest |z(i,3)| of the level's copies, W = %.6e; A1 if log10(w/W) >= %g, B2 if "
             "<= %g, mixed between;",
             table.weight_scale, t.a1_min, t.b2_max));
  out.line(format("   levels closer than %g cm-1 are an A1/B2 pair (larger w: A1)", t.pair_gap));
  out.line("");
  // Rows are collected first and written together after the loop, so a column can be widened for
  // its longest entry before a line goes out.
  output::TextColumns columns({{"     #", 1, 5},
                               {"       energy/cm-1", 1, 17},
                               {"   above lowest/cm-1", 1, 19},
                               {"  sym", 2, 5, true},
                               {"     bound/cm-1", 1, 13},
                               {"  copies", 1, 7},
                               {"      w/W", 1, 9},
                               {"  pair", 1, 5}});
  for (const Level& lv : table.levels) {
    columns.add({std::to_string(lv.number), format("%.6f", lv.energy), format("%.6f", lv.above_lowest),
                 symmetry_name(lv.symmetry), format("%.1e", lv.bound), std::to_string(lv.copies),
                 format("%.1e", lv.weight), lv.partner > 0 ? std::to_string(lv.partner) : "-"});
  }
  columns.write(out);
  out.line("");
  const std::size_t nu = table.unconverged.size();
  const std::size_t nl = table.levels.size();
  const std::string levels = std::to_string(nl) + (nl == 1 ? " level" : " levels");
  if (nu == 0) {
    out.line(format(" %s; no value below %s cm-1 is unconverged", levels.c_str(), short_fixed(t.emax, 1).c_str()));
  } else {
    // The wording follows nu: "1 more value ... is" but "2 more values ... are". The hint about
    // --all is dropped when the list follows anyway.
    out.line(
        format(" %s; %zu more value%s below %s cm-1 %s not converged (bound > %.2e cm-1): not "
               "levels%s",
               levels.c_str(), nu, nu == 1 ? "" : "s", short_fixed(t.emax, 1).c_str(), nu == 1 ? "is" : "are",
               t.bound_max, all ? "" : " (--all lists them)"));
  }
  if (all && nu > 0) {
    out.line("");
    out.line(" Values that are not converged (not levels):");
    out.line("    line       energy/cm-1     bound/cm-1   nearest level (distance/cm-1)");
    for (const Unconverged& u : table.unconverged) {
      std::string nearest = "-";
      // Binary search for the first level not below the value; the nearest level is either that
      // one or the one before it. With levels at 100 and 110 and a value of 104, it points to 110
      // (distance 6), the level before is 4 away and wins, and the entry shows +4.000000.
      const auto it = std::lower_bound(table.levels.begin(), table.levels.end(), u.energy,
                                       [](const Level& l, double e) { return l.energy < e; });
      // Stays null when the table has no level, which leaves the dash in place. On equal distances
      // the upper level is kept, because the comparison below is strict.
      const Level* best = nullptr;
      if (it != table.levels.end()) best = &*it;
      if (it != table.levels.begin() && (best == nullptr || u.energy - (it - 1)->energy < best->energy - u.energy)) {
        best = &*(it - 1);
      }
      if (best != nullptr) nearest = format("%d (%+.6f)", best->number, u.energy - best->energy);
      out.line(format(" %7d %17.6f %14.1e   %s", u.line, u.energy, u.bound, nearest.c_str()));
    }
  }
}

}  // namespace wexla
