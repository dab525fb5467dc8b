/*
 * Prints a finished table of levels as text, in one layout for J = 0 runs and another for
 * rotational ones. Both follow the same path: a heading on molecule, grid and labels, then rows
 * gathered into a column object and written in one go, then counts and a line of solver
 * statistics. The functions read the table and change nothing in it, so the output depends on its
 * contents and the order of its rows. Optional parts, such as the convergence check and the
 * partition function, add their lines only when the table carries them.
 */
#include "wexla-3d/table.h"

#include <string>
#include <vector>

#include "common/format.h"
#include "linelist/constants.h"
#include "output/format_string.h"
#include "output/text_columns.h"
#include "problem/check_convergence.h"
#include "problem/rotational_limit.h"

namespace wexla::app3d {

using output::format;
using problem::LevelRow;
using problem::Table;

// The c_str() pointers come from temporary strings, which live until the full return expression
// ends; splitting the call into steps would need named strings to hold them.
std::string molecule_line(const rovib::Isotopologue& m) {
  return format(" molecule: %s, masses %s, %s, %s u (atom 1, O, atom 3), symmetry group %s, nuclear spin weights %s",
                m.name.c_str(), general_number(m.m1).c_str(), general_number(m.m2).c_str(),
                general_number(m.m3).c_str(), m.group(), rovib::spin_weights_text(m).c_str());
}

namespace {

// The grid line of the heading: "per projection k" at J > 0.
std::string grid_line(const Table& t) {
  const rovib::BasisParameters& b = t.basis();
  // Empty rather than null at J = 0, since it is passed to a %s.
  const char* per_k = t.rotational() ? " per projection k" : "";
  // With exchange symmetry R1 and R2 share one radial set, so a single count is given; otherwise
  // the two sizes are printed apart, for example "30 (R1) x 34 (R2)".
  if (t.exchange_symmetry()) {
    return format(
        " grid: %d optimized radial points from %d sine points in (%s, %s) bohr%s, %d angular points%s; "
        "potential capped at %g hartree",
        b.nr, b.nr_primitive, short_fixed(b.r_min, 2).c_str(), short_fixed(b.r_max, 2).c_str(),
        t.rotational() ? " for R1 and R2" : "", b.nx, per_k, b.ceiling);
  }
  return format(
      " grid: %d (R1) x %d (R2) optimized radial points, each from %d sine points in (%s, %s) bohr, %d "
      "angular points%s; potential capped at %g hartree",
      b.nr, t.nr2(), b.nr_primitive, short_fixed(b.r_min, 2).c_str(), short_fixed(b.r_max, 2).c_str(), b.nx, per_k,
      b.ceiling);
}

// The J = 0 heading: the molecule, the grid, the notes, the label rule. Water
// is named in the first line alone.
void write_heading(const Table& t, LineSink& out) {
  const rovib::Isotopologue& m = t.molecule();
  out.line(" J = 0 levels of " + rovib::common_name(m) + " up to " + short_fixed(t.limit_cm1, 1) +
           " cm-1 above the lowest");
  // Other isotopologues get their masses, symmetry group and spin weights here.
  if (!m.is_water()) out.line(molecule_line(m));
  out.line(grid_line(t));
  for (const std::string& note : t.grid_notes) out.line(" note: " + note);
  // The meaning of v1 and v3 depends on the symmetry: symmetric and antisymmetric stretch with
  // exchange, a stretch along R1 and one along R2 without it.
  if (t.exchange_symmetry()) {
    out.line(" labels v1 v2 v3 (symmetric stretch, bend, antisymmetric stretch) by projection on zero-order products;");
  } else {
    const bool od = m.named;  // HDO and HD-18O: atom 1 is D, atom 3 H
    out.line(od ? " labels v1 v2 v3 (O-D stretch along R1, bend, O-H stretch along R2) by projection on zero-order"
                : " labels v1 v2 v3 (stretch along R1, bend, stretch along R2) by projection on zero-order");
    out.line("   products of local stretch states;");
  }
  out.line("   \"?\": the rule does not decide (see --help)");
  out.line("");
}

// Writes the J = 0 report. The column layout must be complete before the column object takes it
// over, so the convergence legend and its extra columns are settled ahead of the rows.
void write_vibrational(const Table& t, LineSink& out) {
  write_heading(t, out);
  // Points into the table's optional, or is null when no check was made; the legend, the extra
  // columns and the closing summary all hang on it.
  const problem::ConvergenceCheck* check = t.convergence ? &*t.convergence : nullptr;
  // The order here must match the order of the fields built for each row below; the untitled
  // column holds the "?" of an uncertain label.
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
    // The legend names just the enlargements that were made, while the columns added below cover
    // all directions.
    for (std::size_t d = 0; d < check->enlargements.size(); ++d) {
      const rovib::Direction direction = check->enlargements[d].direction;
      out.line(format("   %-10s %s: %s", (std::string("d(") + problem::direction_key(direction) + ")").c_str(),
                      problem::direction_name(direction), problem::enlargement_what(t, d).c_str()));
    }
    out.line("");
    // One column for each direction, enlarged or not, so the changes of a row must come in the
    // order of kDirections.
    for (const rovib::Direction d : rovib::kDirections)
      layout.push_back({format(" %10s", (std::string("d(") + problem::direction_key(d) + ")").c_str()), 1, 10});
  }
  output::TextColumns columns(std::move(layout));
  // Walked by index because the changes of the convergence check are a parallel list: entry i
  // belongs to row i.
  for (std::size_t i = 0; i < t.rows.size(); ++i) {
    const LevelRow& r = t.rows[i];
    std::vector<std::string> fields = {std::to_string(r.number),           format("%.6f", r.energy_cm1),
                                       format("%.6f", r.above_lowest_cm1), r.symmetry,
                                       std::to_string(r.label.v1),         std::to_string(r.label.v2),
                                       std::to_string(r.label.v3),         r.label.uncertain() ? "?" : "",
                                       format("%.1e", r.bound_cm1),        std::to_string(r.copies)};
    if (check) {
      // The sign is always shown, so a change of 0.00012 prints as +1.2e-04; an empty optional
      // prints as "-".
      for (const std::optional<double>& c : check->changes[i]) fields.push_back(c ? format("%+.1e", *c) : "-");
    }
    columns.add(std::move(fields));
  }
  columns.write(out);
  out.line("");
  int a1 = 0, uncertain = 0;
  for (const LevelRow& r : t.rows) {
    // B2 is not counted but taken as n - a1, which is used only in the branch with exchange
    // symmetry.
    a1 += r.key.exchange == rovib::Block::a1 ? 1 : 0;
    uncertain += r.label.uncertain() ? 1 : 0;
  }
  const int n = static_cast<int>(t.rows.size());
  if (!t.exchange_symmetry()) {
    out.line(format(" %d level%s (A'), %d with an uncertain label", n, n == 1 ? "" : "s", uncertain));
  } else {
    out.line(
        format(" %d level%s (%d A1, %d B2), %d with an uncertain label", n, n == 1 ? "" : "s", a1, n - a1, uncertain));
  }
  std::string runs;
  for (const problem::BlockRun& s : t.runs) {
    // The still empty string marks the first block, so "; " stands between blocks and not in
    // front; they share one line, unlike in the rotational report.
    runs += format("%s%s %d steps, %d matrix-vector products%s", runs.empty() ? "" : "; ",
                   problem::block_text(s.block.key).c_str(), s.steps, s.matvecs,
                   s.converged ? "" : " (NOT converged: step cap reached)");
  }
  out.line(" " + runs);
  if (check) out.line(format(" %s", problem::convergence_summary(t).c_str()));
}

// "-" for a level that is neither ortho nor para.
const char* spin_text(const LevelRow& r) { return r.spin[0] != '\0' ? r.spin : "-"; }
// Zero would print as "-" as well, since only positive values give "+".
const char* parity_text(int parity) { return parity > 0 ? "+" : "-"; }

// --partition: Q at each temperature with the shares its verdict reads.
void write_partition(const Table& t, LineSink& out) {
  // Without any partition sums even the explanatory line is left out.
  if (t.partition.empty()) return;
  out.line(
      format(" partition function Q(T) = sum of g_ns (2J + 1) exp(-c2 E / T) over the levels above, c2 = %.10g "
             "cm K; not converged where a share exceeds %g:",
             linelist::kSecondRadiation, linelist::kPartitionShare));
  for (const linelist::PartitionSum& q : t.partition) {
    std::string missing;
    // The first missing J brings the prefix and later ones a comma: 3 and 5 give "; J = 3,5 not
    // listed". With none missing the text stays empty.
    for (const int j : q.missing) missing.append(missing.empty() ? "; J = " : ",").append(std::to_string(j));
    if (!missing.empty()) missing.append(" not listed");
    // The verdict comes from q.converged(); the two shares printed beside it let the reader see
    // how much the top J and the levels near the limit contribute.
    out.line(format("   Q(%g K) = %.6f (the top J, %d: %.1e of it; within %.0f cm-1 below the limit: %.1e%s)%s",
                    q.temperature, q.q, q.top_j, q.top_j_share, q.window, q.limit_share, missing.c_str(),
                    q.converged() ? "" : ", NOT converged"));
  }
}

// Writes the report for runs with rotation. Energies are quoted above the J = 0 ground level,
// whose own energy stands in the first line, so the listed J need not include 0.
void write_rotational(const Table& t, LineSink& out) {
  const rovib::Isotopologue& m = t.molecule();
  out.line(" rovibrational levels of " + rovib::common_name(m) + ", J = " + problem::j_list_text(t.js()) + ", up to " +
           short_fixed(t.limit_cm1, 1) + " cm-1 above the J = 0 ground level (" + format("%.6f", t.lowest_cm1) +
           " cm-1)");
  if (t.limit_default) {
    // The last entry of js() is the J named in the text, so the list must not be empty and its
    // order matters.
    out.line(
        format(" limit: the default with --J, the rigid rotor's lowest level of J = %d plus %g bend quanta, rounded "
               "up to %g cm-1 (--limit sets another)",
               t.js().back(), problem::kBendQuanta, problem::kLimitStep));
  }
  if (!m.is_water()) out.line(molecule_line(m));
  out.line(grid_line(t));
  for (const std::string& note : t.grid_notes) out.line(" note: " + note);
  out.line(" parent v1 v2 v3 by projection on the J = 0 products in the frame that turns with the bend;");
  if (t.exchange_symmetry()) {
    out.line("   spin and symmetry from each level's exchange character; J_KaKc in ascending energy within");
    out.line(
        "   (J, parity, exchange, parent); \"?\": a label the rules do not decide or that fails a check (see --help)");
  } else {
    out.line("   J_KaKc in ascending energy within (J, parity, parent); no exchange symmetry: A' for parity +, A''");
    out.line("   for -, no ortho or para; \"?\": a label the rules do not decide or that fails a check (see --help)");
  }
  out.line("");
  // Twelve columns, matched by position with the twelve fields added per row; the untitled one
  // after J_KaKc carries the "?".
  output::TextColumns columns({{"   J", 1, 3},
                               {"  p", 2, 1, true},
                               {"  sym", 2, 3, true},
                               {" spin", 1, 5, true},
                               {"   v1", 2, 3},
                               {" v2", 0, 3},
                               {" v3", 0, 3},
                               {"  J_KaKc", 2, 6, true},
                               {"", 1, 1, true},
                               {"       energy/cm-1", 1, 17},
                               {"  above ground/cm-1", 1, 18},
                               {"      bound/cm-1", 1, 13}});
  for (const LevelRow& r : t.rows) {
    const assignment::Label& p = r.label;
    // The "?" column reflects the parent label alone; any mark on J_KaKc has to come from
    // rotational_label_text.
    columns.add({std::to_string(r.key.j), parity_text(r.key.parity), r.symmetry, spin_text(r), std::to_string(p.v1),
                 std::to_string(p.v2), std::to_string(p.v3), problem::rotational_label_text(r),
                 p.uncertain() ? "?" : "", format("%.6f", r.energy_cm1), format("%.6f", r.above_lowest_cm1),
                 format("%.1e", r.bound_cm1)});
  }
  columns.write(out);
  out.line("");
  std::string per_j;
  int uncertain = 0;
  for (const int j : t.js()) {
    int n = 0;
    // The rows are scanned again for each requested J, so a J without levels still appears, as "0
    // at J = 4".
    for (const LevelRow& r : t.rows) n += r.key.j == j ? 1 : 0;
    per_j += format("%s%d at J = %d", per_j.empty() ? "" : ", ", n, j);
  }
  for (const LevelRow& r : t.rows) uncertain += r.label.uncertain() ? 1 : 0;
  const int n = static_cast<int>(t.rows.size());
  out.line(format(" %d level%s (%s), %d with an uncertain label", n, n == 1 ? "" : "s", per_j.c_str(), uncertain));
  for (const assignment::MarkCount& marks : t.marks) {
    // A J with no uncertain level gets no line.
    if (marks.uncertain == 0) continue;
    std::string reasons;
    // by_reason is indexed by position in kReasons, so the two must keep the same order; reasons
    // with a zero count are skipped.
    for (std::size_t r = 0; r < std::size(assignment::kReasons); ++r)
      if (marks.by_reason[r] > 0)
        reasons += format("%s%s %d", reasons.empty() ? "" : ", ", assignment::reason_name(assignment::kReasons[r]),
                          marks.by_reason[r]);
    out.line(format("   J = %d: %d uncertain (%s)", marks.j, marks.uncertain, reasons.c_str()));
  }
  // Blocks solved but not listed appear too, marked as the reference of the energies, so their
  // step counts and any missed convergence are visible.
  for (const problem::BlockRun& r : t.runs) {
    out.line(format(" %s%s: %d steps, %d matrix-vector products%s", problem::block_text(r.block.key).c_str(),
                    r.block.listed ? "" : " (the reference of the energies)", r.steps, r.matvecs,
                    r.converged ? "" : " (NOT converged: step cap reached)"));
  }
  write_partition(t, out);
}

}  // namespace

// The sole branch between the two layouts; the choice rests on the table, not on an argument of
// the caller.
void write_table(const Table& t, LineSink& out) {
  if (t.rotational()) {
    write_rotational(t, out);
  } else {
    write_vibrational(t, out);
  }
}

}  // namespace wexla::app3d
