/*
 * Writes a run's levels as plain text: heading, legend, one row per level, then the counts and the
 * solver's effort. Water has its heading in write_table itself, any other molecule gets it from
 * write_molecule, and the rest is common to both. If the table carries a convergence check, it
 * adds an explanation, one column per direction and a closing summary. label_text also serves the
 * SVG pictures, while the table prints the three numbers and the mark in separate columns.
 */
#include "wexla-3d/table.h"

#include <string>

#include "common/format.h"
#include "output/format_string.h"
#include "output/text_columns.h"
#include "wexla-3d/check_convergence.h"

namespace wexla::app3d {

using output::format;

// Gives "1 0 2", or "1 0 2 ?" when the label is uncertain.
std::string label_text(const assignment::Label& l) {
  return format("%d %d %d%s", l.v1, l.v2, l.v3, l.uncertain() ? " ?" : "");
}

std::string spin_weight_text(const rovib::Isotopologue& m) {
  // This test comes first so that the weights of an unnamed molecule are never printed as if they
  // were known.
  if (!m.named) return "not known";
  // Without exchange symmetry there are no even and odd levels to tell apart, so weight_even
  // serves as the one weight.
  if (!m.symmetric()) return format("%d for every level", m.weight_even);
  return format("even %d, odd %d under the exchange", m.weight_even, m.weight_odd);
}

std::string molecule_line(const rovib::Isotopologue& m) {
  // The c_str() pointers belong to temporary strings that live until the end of this full
  // expression; the call must stay one statement unless the strings are stored first.
  return format(" molecule: %s, masses %s, %s, %s u (atom 1, O, atom 3), symmetry group %s, nuclear spin weights %s",
                m.name.c_str(), general_number(m.m1).c_str(), general_number(m.m2).c_str(),
                general_number(m.m3).c_str(), m.group(), spin_weight_text(m).c_str());
}

namespace {

// The molecule's lines of the heading; none for water (its bytes as before).
void write_molecule(const Table& t, LineSink& out) {
  const rovib::Isotopologue& m = t.molecule;
  const rovib::BasisParameters& b = t.basis;
  out.line(" J = 0 levels of " + m.name + " up to " + short_fixed(t.limit_cm1, 1) + " cm-1 above the lowest");
  out.line(molecule_line(m));
  if (m.symmetric()) {
    out.line(format(
        " grid: %d optimized radial points from %d sine points in (%s, %s) bohr, %d angular points; "
        "potential capped at %g hartree",
        b.nr, b.nr_primitive, short_fixed(b.r_min, 2).c_str(), short_fixed(b.r_max, 2).c_str(), b.nx, b.ceiling));
  } else {
    // Without the exchange symmetry the two distances may have different numbers of points: b.nr
    // along R1, and nr2, kept in the table and not in the basis parameters, along R2.
    out.line(
        format(" grid: %d (R1) x %d (R2) optimized radial points, each from %d sine points in (%s, %s) bohr, "
               "%d angular points; potential capped at %g hartree",
               b.nr, t.nr2, b.nr_primitive, short_fixed(b.r_min, 2).c_str(), short_fixed(b.r_max, 2).c_str(), b.nx,
               b.ceiling));
  }
  for (const std::string& note : t.grid_notes) out.line(" note: " + note);
  if (m.symmetric()) {
    out.line(" labels v1 v2 v3 (symmetric stretch, bend, antisymmetric stretch) by projection on zero-order products;");
  } else {
    // Any named molecule without exchange symmetry gets the O-D and O-H wording, so a new one must
    // also have D as atom 1 and H as atom 3, or needs its own case here.
    const bool od = m.named;  // HDO and HD-18O: atom 1 is D, atom 3 H
    out.line(od ? " labels v1 v2 v3 (O-D stretch along R1, bend, O-H stretch along R2) by projection on zero-order"
                : " labels v1 v2 v3 (stretch along R1, bend, stretch along R2) by projection on zero-order");
    out.line("   products of local stretch states;");
  }
}

}  // namespace

// When a convergence check is present, its changes must have an entry for each row, in row order,
// with one value per entry of kDirections; otherwise the fields no longer match the columns.
void write_table(const Table& t, LineSink& out) {
  const rovib::BasisParameters& b = t.basis;
  if (t.molecule.is_water()) {
    out.line(" J = 0 levels of water up to " + short_fixed(t.limit_cm1, 1) + " cm-1 above the lowest");
    out.line(format(
        " grid: %d optimized radial points from %d sine points in (%s, %s) bohr, %d angular points; "
        "potential capped at %g hartree",
        b.nr, b.nr_primitive, short_fixed(b.r_min, 2).c_str(), short_fixed(b.r_max, 2).c_str(), b.nx, b.ceiling));
    for (const std::string& note : t.grid_notes) out.line(" note: " + note);
    out.line(" labels v1 v2 v3 (symmetric stretch, bend, antisymmetric stretch) by projection on zero-order products;");
  } else {
    write_molecule(t, out);
  }
  out.line("   \"?\": the rule does not decide (see --help)");
  out.line("");
  // Null when no check was made; the layout, the rows and the summary all test this one pointer,
  // so they agree on whether the extra columns exist.
  const ConvergenceCheck* check = t.convergence ? &*t.convergence : nullptr;
  // The order here must match that of the fields built for each row below. The column without a
  // heading holds the "?" of an uncertain label.
  std::vector<output::Column> layout = {{"     #", 1, 5},
                                        {"       energy/cm-1", 1, 17},
                                        {"   above lowest/cm-1", 1, 19},
                                        {"  sym", 2, 3, true},
                                        {"   v1", 2, 3},
                                        {" v2", 0, 3},
                                        {" v3", 0, 3},
                                        {"", 1, 2, true},
                                        {"      bound/cm-1", 1, 13},
                                        {"  copies", 1, 7}};
  if (check) {
    out.line(" convergence check: each level's change in cm-1 on the grid enlarged in one direction at a time,");
    out.line("   levels matched in order within their block (\"-\": no partner, or not enlarged):");
    for (const Enlargement& e : check->enlargements) {
      out.line(format("   %-10s %s: %s", (std::string("d(") + direction_key(e.direction) + ")").c_str(),
                      direction_name(e.direction), e.what.c_str()));
    }
    out.line("");
    // These columns have to be appended before the layout is moved into TextColumns.
    for (const Direction d : kDirections)
      layout.push_back({format(" %10s", (std::string("d(") + direction_key(d) + ")").c_str()), 1, 10});
  }
  output::TextColumns columns(std::move(layout));
  for (std::size_t i = 0; i < t.rows.size(); ++i) {
    const LevelRow& r = t.rows[i];
    std::vector<std::string> fields = {std::to_string(r.number),           format("%.6f", r.energy_cm1),
                                       format("%.6f", r.above_lowest_cm1), rovib::block_name(r.block),
                                       std::to_string(r.label.v1),         std::to_string(r.label.v2),
                                       std::to_string(r.label.v3),         r.label.uncertain() ? "?" : "",
                                       format("%.1e", r.bound_cm1),        std::to_string(r.copies)};
    if (check) {
      // A missing change is printed as "-", so it cannot be mistaken for a change of zero. The
      // sign is always shown: 0.00123 becomes "+1.2e-03".
      for (const std::optional<double>& c : check->changes[i]) fields.push_back(c ? format("%+.1e", *c) : "-");
    }
    columns.add(std::move(fields));
  }
  // Rows are only collected in the loop; the text goes out here, so nothing else may be written to
  // the sink in between if the order is to hold.
  columns.write(out);
  out.line("");
  int a1 = 0, uncertain = 0;
  for (const LevelRow& r : t.rows) {
    // As in the stick picture, B2 is taken as the remainder n - a1.
    a1 += r.block == rovib::Block::a1 ? 1 : 0;
    uncertain += r.label.uncertain() ? 1 : 0;
  }
  const int n = static_cast<int>(t.rows.size());
  if (t.blocks == 1) {
    out.line(format(" %d level%s (A'), %d with an uncertain label", n, n == 1 ? "" : "s", uncertain));
  } else {
    out.line(
        format(" %d level%s (%d A1, %d B2), %d with an uncertain label", n, n == 1 ? "" : "s", a1, n - a1, uncertain));
  }
  std::string runs;
  for (const BlockSummary& s : solved_runs(t)) {
    // The separator goes before every run but the first. The products include those of a second
    // pass, so a block of 350 steps that needed one shows 699.
    runs += format("%s%s %d steps, %d matrix-vector products%s", runs.empty() ? "" : "; ", rovib::block_name(s.block),
                   s.steps, s.matvecs, s.converged ? "" : " (NOT converged: step cap reached)");
  }
  out.line(" " + runs);
  if (check) out.line(" " + convergence_summary(t));
}

}  // namespace wexla::app3d
