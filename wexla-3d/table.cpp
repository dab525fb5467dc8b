#include "wexla-3d/table.h"

#include <string>

#include "common/format.h"
#include "output/format_string.h"
#include "output/text_columns.h"

namespace wexla::app3d {

using output::format;

std::string label_text(const assignment::Label& l) {
  return format("%d %d %d%s", l.v1, l.v2, l.v3, l.uncertain ? " ?" : "");
}

void write_table(const Table& t, LineSink& out) {
  const rovib::BasisParameters& b = t.basis;
  out.line(" J = 0 levels of water up to " + short_fixed(t.limit_cm1, 1) + " cm-1 above the lowest");
  out.line(
      format(" grid: %d optimized radial points from %d sine points in (%s, %s) bohr, %d angular points; "
             "potential capped at %g hartree",
             b.nr, b.nr_primitive, short_fixed(b.r_min, 2).c_str(), short_fixed(b.r_max, 2).c_str(), b.nx, b.ceiling));
  out.line(" labels v1 v2 v3 (symmetric stretch, bend, antisymmetric stretch) from the spreads of |psi|^2;");
  out.line("   \"?\": the rule does not decide (see --help)");
  out.line("");
  output::TextColumns columns({{"     #", 1, 5},
                               {"       energy/cm-1", 1, 17},
                               {"   above lowest/cm-1", 1, 19},
                               {"  sym", 2, 3, true},
                               {"   v1", 2, 3},
                               {" v2", 0, 3},
                               {" v3", 0, 3},
                               {"", 1, 2, true},
                               {"      bound/cm-1", 1, 13},
                               {"  copies", 1, 7}});
  for (const LevelRow& r : t.rows) {
    columns.add({std::to_string(r.number), format("%.6f", r.energy_cm1), format("%.6f", r.above_lowest_cm1),
                 rovib::block_name(r.block), std::to_string(r.label.v1), std::to_string(r.label.v2),
                 std::to_string(r.label.v3), r.label.uncertain ? "?" : "", format("%.1e", r.bound_cm1),
                 std::to_string(r.copies)});
  }
  columns.write(out);
  out.line("");
  int a1 = 0, uncertain = 0;
  for (const LevelRow& r : t.rows) {
    a1 += r.block == rovib::Block::a1 ? 1 : 0;
    uncertain += r.label.uncertain ? 1 : 0;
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
}

}  // namespace wexla::app3d
