#include "wexla-3d/table.h"

#include <string>

#include "output/format_string.h"
#include "wexla-3d/check_convergence.h"

namespace wexla::app3d {

using output::format;

std::string label_text(const assignment::Label& l) {
  return format("%d %d %d%s", l.v1, l.v2, l.v3, l.uncertain() ? " ?" : "");
}

void write_table(const Table& t, LineSink& out) {
  const rovib::BasisParameters& b = t.basis;
  out.line(format(" J = 0 levels of water up to %.1f cm-1 above the lowest", t.limit_cm1));
  out.line(
      format(" grid: %d optimized radial points from %d sine points in (%.2f, %.2f) bohr, %d angular points; "
             "potential capped at %g hartree",
             b.nr, b.nr_primitive, b.r_min, b.r_max, b.nx, b.ceiling));
  for (const std::string& note : t.grid_notes) out.line(" note: " + note);
  out.line(" labels v1 v2 v3 (symmetric stretch, bend, antisymmetric stretch) by projection on zero-order products;");
  out.line("   \"?\": the rule does not decide (see --help)");
  out.line("");
  const ConvergenceCheck* check = t.convergence ? &*t.convergence : nullptr;
  std::string columns;
  if (check) {
    out.line(" convergence check: each level's change in cm-1 on the grid enlarged in one direction at a time,");
    out.line("   levels matched in order within their block (\"-\": no partner, or not enlarged):");
    for (const Enlargement& e : check->enlargements) {
      out.line(format("   %-10s %s: %s", (std::string("d(") + direction_key(e.direction) + ")").c_str(),
                      direction_name(e.direction), e.what.c_str()));
    }
    out.line("");
    for (const Direction d : kDirections)
      columns += format(" %10s", (std::string("d(") + direction_key(d) + ")").c_str());
  }
  out.line("     #       energy/cm-1   above lowest/cm-1  sym   v1 v2 v3      bound/cm-1  copies" + columns);
  for (std::size_t i = 0; i < t.rows.size(); ++i) {
    const LevelRow& r = t.rows[i];
    std::string changes;
    if (check) {
      for (const std::optional<double>& c : check->changes[i]) {
        changes += format(" %10s", c ? format("%+.1e", *c).c_str() : "-");
      }
    }
    out.line(format(" %5d %17.6f %19.6f  %-3s  %3d%3d%3d %-2s %13.1e %7d", r.number, r.energy_cm1, r.above_lowest_cm1,
                    rovib::block_name(r.block), r.label.v1, r.label.v2, r.label.v3, r.label.uncertain() ? "?" : "",
                    r.bound_cm1, r.copies) +
             changes);
  }
  out.line("");
  int a1 = 0, uncertain = 0;
  for (const LevelRow& r : t.rows) {
    a1 += r.block == rovib::Block::a1 ? 1 : 0;
    uncertain += r.label.uncertain() ? 1 : 0;
  }
  const int n = static_cast<int>(t.rows.size());
  out.line(
      format(" %d level%s (%d A1, %d B2), %d with an uncertain label", n, n == 1 ? "" : "s", a1, n - a1, uncertain));
  std::string runs;
  for (const BlockSummary& s : t.runs) {
    runs += format("%s%s %d steps, %d matrix-vector products%s", runs.empty() ? "" : "; ", rovib::block_name(s.block),
                   s.steps, s.matvecs, s.converged ? "" : " (NOT converged: step cap reached)");
  }
  out.line(" " + runs);
  if (check) out.line(" " + convergence_summary(t));
}

}  // namespace wexla::app3d
