/*
 * Turns a finished rotational run into its outputs: a text table, CSV, JSON, and the rows for the
 * states file and the ladder picture. The writers and row builders take the RotationTable as
 * const, walk run.levels in the order given without sorting, and convert hartree to cm-1 as they
 * go. diagnose_rotation alone changes the table: it appends warnings and may clear complete.
 * write_rotation_json passes both on to its tail, so the diagnosis has to come before the JSON is
 * written.
 */
#include "wexla-3d/rotation_table.h"

#include <algorithm>
#include <cmath>

#include "assignment/projection.h"
#include "common/format.h"
#include "output/format_string.h"
#include "output/json.h"
#include "output/text_columns.h"
#include "potential/bdata.h"
#include "wexla-3d/export.h"
#include "wexla-3d/table.h"

namespace wexla::app3d {

using output::format;
using output::json_bool;
using output::json_number;
using output::json_string;

namespace {

// NaN and infinity become an empty field, so a numeric CSV column holds either a number or
// nothing.
std::string csv_number(double x) { return std::isfinite(x) ? general_number(x) : std::string(); }
const char* parity_text(int parity) { return parity > 0 ? "+" : "-"; }
// "-" for a level that is neither ortho nor para.
const char* spin_text(const RotationalLevel& l) { return l.spin[0] != '\0' ? l.spin : "-"; }
// For the energies and bounds of the run, which are in hartree. limit_cm1 is in cm-1 already and
// must not pass through here.
double cm1(double hartree) { return hartree * kAutocm; }

}  // namespace

// Joins consecutive values into ranges: for {0, 1, 2, 5}, end moves from index 0 to 2 and gives
// "0-2", then i = 3 adds ",5". Two neighbours already make a range, so {1, 2, 5} gives "1-2,5".
// The values have to be ascending, as only a step of exactly +1 extends a range; an empty list
// gives an empty text.
std::string j_list_text(const std::vector<int>& js) {
  std::string text;
  for (std::size_t i = 0; i < js.size();) {
    std::size_t end = i;
    while (end + 1 < js.size() && js[end + 1] == js[end] + 1) ++end;
    if (!text.empty()) text += ',';
    text += std::to_string(js[i]);
    if (end > i) {
      text += '-';
      text += std::to_string(js[end]);
    }
    i = end + 1;
  }
  return text;
}

// J = 1, Ka = 0, Kc = 1 gives "1_01"; J = 11, Ka = 10, Kc = 2 gives "11_10,2", since "11_102"
// could be split in two ways. Because of that comma the text is not fit for an unquoted CSV field,
// and the CSV writes Ka and Kc as columns of their own.
std::string rotational_label_text(const RotationalLevel& l) {
  // A comma between Ka and Kc when either has two digits.
  const bool wide = l.label.ka > 9 || l.label.kc > 9;
  return std::to_string(l.j) + "_" + std::to_string(l.label.ka) + (wide ? "," : "") + std::to_string(l.label.kc);
}

// The nuclear spin weight, not label.parent.weight: the "weight" of the CSV and JSON is the
// latter, the weight of the level on its parent.
int spin_weight(const RotationalLevel& level) { return level.weight; }

std::string molecule_text(const rovib::Isotopologue& molecule) {
  return molecule.is_water() ? std::string("water") : molecule.name;
}

void write_rotation_table(const RotationTable& t, LineSink& out) {
  const rovib::BasisParameters& b = t.basis;
  out.line(" rovibrational levels of " + molecule_text(t.molecule) + ", J = " + j_list_text(t.js) + ", up to " +
           short_fixed(t.limit_cm1, 1) + " cm-1 above the J = 0 ground level (" + format("%.6f", cm1(t.run.ground)) +
           " cm-1)");
  const rovib::Isotopologue& m = t.molecule;
  if (!m.is_water()) out.line(molecule_line(m));
  // With equal end masses one radial grid serves both distances and nr alone describes it;
  // otherwise nr2 gives the points of R2.
  if (m.symmetric()) {
    out.line(format(
        " grid: %d optimized radial points from %d sine points in (%s, %s) bohr for R1 and R2, %d angular points "
        "per projection k; potential capped at %g hartree",
        b.nr, b.nr_primitive, short_fixed(b.r_min, 2).c_str(), short_fixed(b.r_max, 2).c_str(), b.nx, b.ceiling));
  } else {
    out.line(
        format(" grid: %d (R1) x %d (R2) optimized radial points, each from %d sine points in (%s, %s) bohr, %d "
               "angular points per projection k; potential capped at %g hartree",
               b.nr, t.nr2, b.nr_primitive, short_fixed(b.r_min, 2).c_str(), short_fixed(b.r_max, 2).c_str(), b.nx,
               b.ceiling));
  }
  for (const std::string& note : t.grid_notes) out.line(" note: " + note);
  out.line(" parent v1 v2 v3 by projection on zero-order products in each k block; J_KaKc in ascending energy");
  // The rule at work: 1_01 with v3 = 0 has the exponent 0 + 0 + 1, so the character is -1. In H2O
  // that has weight 3 against 1 and is ortho; in D2O it has weight 3 against 6 and is para. The
  // spin is only printed here, having been set with the labels.
  if (m.symmetric()) {
    out.line(
        "   within (J, parity, parent); spin from (-1)^(v3 + Ka + Kc); \"?\": the rule does not decide (see --help)");
  } else {
    out.line("   within (J, parity, parent); no exchange symmetry: A' for parity +, A'' for -, no ortho or para;");
    out.line("   \"?\": the rule does not decide (see --help)");
  }
  out.line("");
  // Twelve columns, and every columns.add below must give its twelve cells in this order. The "?"
  // has a column without a heading, so that a doubtful label does not shift the label text beside
  // it.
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
  for (const RotationalLevel& l : t.run.levels) {
    const assignment::Label& p = l.label.parent;
    columns.add({std::to_string(l.j), parity_text(l.parity), l.symmetry, spin_text(l), std::to_string(p.v1),
                 std::to_string(p.v2), std::to_string(p.v3), rotational_label_text(l), p.uncertain() ? "?" : "",
                 format("%.6f", cm1(l.energy)), format("%.6f", cm1(l.energy - t.run.ground)),
                 format("%.1e", cm1(l.bound))});
  }
  columns.write(out);
  out.line("");
  std::string per_j;
  int uncertain = 0;
  // One pass over the levels for each J, so a J without levels still appears, as "0 at J = 7". The
  // counts add up to n because run.levels holds levels of the listed blocks only.
  for (const int j : t.js) {
    int n = 0;
    for (const RotationalLevel& l : t.run.levels) n += l.j == j ? 1 : 0;
    per_j += format("%s%d at J = %d", per_j.empty() ? "" : ", ", n, j);
  }
  for (const RotationalLevel& l : t.run.levels) uncertain += l.label.parent.uncertain() ? 1 : 0;
  const int n = static_cast<int>(t.run.levels.size());
  out.line(format(" %d level%s (%s), %d with an uncertain label", n, n == 1 ? "" : "s", per_j.c_str(), uncertain));
  // Goes over all blocks solved, including a (J = 0, +) block that ran only as the reference. That
  // one is marked, since the counts above show nothing of it.
  for (const RotationalBlockRun& r : t.run.runs) {
    out.line(format(" %s%s: %d steps, %d matrix-vector products%s", block_text(r.key.j, r.key.parity).c_str(),
                    r.key.listed ? "" : " (the reference of the energies)", r.steps, r.matvecs,
                    r.converged ? "" : " (NOT converged: step cap reached)"));
  }
}

// The fields are joined without quoting, so none may contain a comma; this is why reason_text is
// given a blank to put between reasons. The header line and the order of the joined fields have to
// change together. A level without a spin species has "-" here but null in the JSON.
void write_rotation_csv(const RotationTable& t, LineSink& out) {
  out.line(
      "J,parity,symmetry,spin,v1,v2,v3,Ka,Kc,energy_cm1,above_ground_cm1,bound_cm1,uncertain,copies,weight,"
      "uncertain_reason");
  for (const RotationalLevel& l : t.run.levels) {
    const assignment::Label& p = l.label.parent;
    out.line(std::to_string(l.j) + "," + parity_text(l.parity) + "," + l.symmetry + "," + spin_text(l) + "," +
             std::to_string(p.v1) + "," + std::to_string(p.v2) + "," + std::to_string(p.v3) + "," +
             std::to_string(l.label.ka) + "," + std::to_string(l.label.kc) + "," + csv_number(cm1(l.energy)) + "," +
             csv_number(cm1(l.energy - t.run.ground)) + "," + csv_number(cm1(l.bound)) + "," +
             (p.uncertain() ? "yes" : "no") + "," + std::to_string(l.copies) + "," + csv_number(p.weight) + "," +
             assignment::reason_text(p.reasons, " "));
  }
}

// The JSON is put together as text, line by line, between write_json_head and write_json_tail, so
// each comma is placed by hand. Inside the two arrays the comma depends on i + 1 being below the
// size, since JSON allows none after the last entry; an empty array leaves just its brackets.
void write_rotation_json(const RotationTable& t, LineSink& out) {
  const rovib::BasisParameters& b = t.basis;
  const Provenance& p = t.provenance;
  // The blocks have different seeds, so the head gets the rule in words instead of one number; the
  // number itself stands in each entry of runs.
  write_json_head(p, t.molecule, json_string("block index + 1, in the order of runs"), out);
  // nr2 is added only for unequal end masses. Without it, nr holds for both distances.
  out.line("  \"grid\": {\"nr_primitive\": " + std::to_string(b.nr_primitive) + ", \"r_min_bohr\": " +
           json_number(b.r_min) + ", \"r_max_bohr\": " + json_number(b.r_max) + ", \"nr\": " + std::to_string(b.nr) +
           ", \"nx_per_k\": " + std::to_string(b.nx) + ", \"ceiling_hartree\": " + json_number(b.ceiling) +
           (t.molecule.symmetric() ? std::string() : ", \"nr2\": " + std::to_string(t.nr2)) + "},");
  std::string js;
  for (const int j : t.js) js += (js.empty() ? "" : ", ") + std::to_string(j);
  out.line("  \"J\": [" + js + "],");
  out.line("  \"limit_cm1\": " + json_number(t.limit_cm1) + ",");
  out.line("  \"ground_cm1\": " + json_number(cm1(t.run.ground)) + ",");
  std::string notes;
  for (const std::string& note : t.grid_notes) notes += (notes.empty() ? "" : ", ") + json_string(note);
  // Derived from the notes alone: a single grid note turns grid_checked to false.
  out.line(std::string("  \"grid_checked\": ") + json_bool(t.grid_notes.empty()) + ",");
  out.line("  \"grid_notes\": [" + notes + "],");
  out.line("  \"levels\": [");
  for (std::size_t i = 0; i < t.run.levels.size(); ++i) {
    const RotationalLevel& l = t.run.levels[i];
    const assignment::Label& q = l.label.parent;
    out.line("    {\"J\": " + std::to_string(l.j) + ", \"parity\": " + json_string(parity_text(l.parity)) +
             ", \"symmetry\": " + json_string(l.symmetry) +
             ", \"spin\": " + (l.spin[0] != '\0' ? json_string(l.spin) : std::string("null")) +
             ", \"v1\": " + std::to_string(q.v1) + ", \"v2\": " + std::to_string(q.v2) +
             ", \"v3\": " + std::to_string(q.v3) + ", \"Ka\": " + std::to_string(l.label.ka) +
             ", \"Kc\": " + std::to_string(l.label.kc) + ", \"energy_cm1\": " + json_number(cm1(l.energy)) +
             ", \"above_ground_cm1\": " + json_number(cm1(l.energy - t.run.ground)) +
             ", \"bound_cm1\": " + json_number(cm1(l.bound)) + ", \"uncertain\": " + json_bool(q.uncertain()) +
             ", \"copies\": " + std::to_string(l.copies) + ", \"weight\": " + json_number(q.weight) +
             ", \"uncertain_reason\": " + json_string(assignment::reason_text(q.reasons, " ")) + "}" +
             (i + 1 < t.run.levels.size() ? "," : ""));
  }
  out.line("  ],");
  out.line("  \"runs\": [");
  // The seed is computed from the position, not stored: it is right only while runs keeps the
  // solver's order with the reference block in it. For the list {1} the runs are (0, +), (1, +),
  // (1, -) with seeds 1, 2, 3.
  for (std::size_t i = 0; i < t.run.runs.size(); ++i) {
    const RotationalBlockRun& r = t.run.runs[i];
    out.line("    {\"J\": " + std::to_string(r.key.j) + ", \"parity\": " + json_string(parity_text(r.key.parity)) +
             ", \"listed\": " + json_bool(r.key.listed) + ", \"dim\": " + std::to_string(r.dim) +
             ", \"seed\": " + std::to_string(i + 1) + ", \"steps\": " + std::to_string(r.steps) +
             ", \"matvecs\": " + std::to_string(r.matvecs) + ", \"levels\": " + std::to_string(r.levels) +
             ", \"converged\": " + json_bool(r.converged) + "}" + (i + 1 < t.run.runs.size() ? "," : ""));
  }
  out.line("  ],");
  write_json_tail(t.memory_estimate_bytes, t.complete, t.warnings, out);
}

// Energies count from the J = 0 ground level even when J = 0 is not listed, so the first row need
// not be at zero. The initializer is positional and must follow the order of StateLevel's fields.
std::vector<output::StateLevel> state_levels(const RotationTable& t) {
  std::vector<output::StateLevel> out;
  for (const RotationalLevel& l : t.run.levels) {
    const assignment::Label& p = l.label.parent;
    out.push_back({cm1(l.energy - t.run.ground), spin_weight(l), l.j, l.parity, l.symmetry, p.v1, p.v2, p.v3,
                   l.label.ka, l.label.kc});
  }
  return out;
}

// The parent's quantum numbers become one text such as "0 1 0". The spin is passed as stored, so a
// level without one has "" here and not the "-" of the text table.
std::vector<output::LadderLevel> ladder_levels(const RotationTable& t) {
  std::vector<output::LadderLevel> out;
  for (const RotationalLevel& l : t.run.levels) {
    const assignment::Label& p = l.label.parent;
    out.push_back({l.j, l.label.ka, l.label.kc, cm1(l.energy - t.run.ground), format("%d %d %d", p.v1, p.v2, p.v3),
                   l.spin, p.uncertain(), l.weight});
  }
  return out;
}

// Call it once per run, as a second call would append the same warnings again. The unlisted
// reference block is checked like the others, because the ground level and the limit come from it.
// The number of possibly missing levels is the count of values below the limit that no level
// explained at the last check.
void diagnose_rotation(RotationTable& t) {
  for (const RotationalBlockRun& r : t.run.runs) {
    if (r.converged) continue;
    t.warnings.push_back(
        format("the block %s reached the step cap after %d steps with %d level%s found; at least %d "
               "may be missing: raise --max-steps",
               block_text(r.key.j, r.key.parity).c_str(), r.steps, r.levels, r.levels == 1 ? "" : "s", r.unexplained));
    t.complete = false;
  }
  // A low --limit with a high J can leave every level above the limit. That is a valid result, so
  // complete is not touched here; if a block also stopped at the cap, both warnings appear.
  if (t.run.levels.empty()) {
    t.warnings.push_back("no level found: the blocks of J = " + j_list_text(t.js) + " have none up to " +
                         short_fixed(t.limit_cm1, 1) + " cm-1 above the J = 0 ground level (raise --limit)");
  }
}

}  // namespace wexla::app3d
