/*
 * Writes a finished table to a LineSink in the format asked for; most of the code builds the JSON
 * by joining strings, one line at a time. write_listing picks the format and write_json picks one
 * of two documents, vibrational or rotational. Both documents share the head, which opens the
 * outer object, and the tail, which closes it, so these must be called first and last. Every
 * member written before the tail ends its line with a comma and relies on another member following
 * it. A new member therefore belongs between head and tail, with its own trailing comma.
 */
#include "wexla-3d/export.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "common/format.h"
#include "linelist/constants.h"
#include "output/json.h"
#include "problem/check_convergence.h"
#include "wexla-3d/table.h"

namespace wexla::app3d {

using output::json_bool;
using output::json_number;
using output::json_string;
using problem::LevelRow;
using problem::Table;

namespace {

// Zero counts as negative here: only a parity above 0 gives "+".
const char* parity_text(int parity) { return parity > 0 ? "+" : "-"; }

// The second label's quanta, null when there is none.
std::string second_json(const assignment::Label& l) {
  // The argument is ignored when there is no second label. The default Quanta below only makes the
  // three reads valid, and its numbers never reach the output. All three keys are written either
  // way, so every level has the same members.
  const auto q = [&](int v) { return l.second ? std::to_string(v) : std::string("null"); };
  const assignment::Quanta s = l.second.value_or(assignment::Quanta{});
  return "\"v1_2\": " + q(s.v1) + ", \"v2_2\": " + q(s.v2) + ", \"v3_2\": " + q(s.v3);
}

// ", "change_nr_cm1": ..." of row i, or nothing without a convergence check.
std::string json_changes(const Table& t, std::size_t i) {
  // The text brings its own leading comma, so the caller can append it straight after a level's
  // last member, and the empty string leaves the object valid. second_json has no such comma and
  // its caller has to add one.
  if (!t.convergence) return "";
  std::string text;
  for (std::size_t d = 0; d < rovib::kDirections.size(); ++d) {
    const std::optional<double>& c = t.convergence->changes[i][d];
    // An empty change is written as null rather than left out or set to 0, so a reader can tell an
    // unknown change from a level that did not move.
    text += std::string(", \"change_") + problem::direction_key(rovib::kDirections[d]) +
            "_cm1\": " + (c ? json_number(*c) : "null");
  }
  return text;
}

// The table must hold a convergence check, since it is dereferenced without a test;
// write_vibrational_json calls this only when there is one.
void write_json_convergence(const Table& t, LineSink& out) {
  const problem::ConvergenceCheck& c = *t.convergence;
  out.line("  \"convergence\": {");
  out.line("    \"threshold_cm1\": " + json_number(problem::kConvergedCm1) +
           ", \"limit_margin_cm1\": " + json_number(problem::kLimitMarginCm1) + ",");
  out.line("    \"enlargements\": [");
  for (std::size_t d = 0; d < c.enlargements.size(); ++d) {
    const rovib::Enlargement& e = c.enlargements[d];
    const rovib::BasisParameters& g = e.grid.basis;
    // The entry is written for a direction that was not enlarged too, with "enlarged" false, so
    // the array keeps one entry per direction. The comma depends on the index because JSON allows
    // none after the last element.
    out.line(std::string("      {\"key\": ") + json_string(problem::direction_key(e.direction)) + ", \"direction\": " +
             json_string(problem::direction_name(e.direction)) + ", \"enlarged\": " + json_bool(e.possible) +
             ", \"what\": " + json_string(problem::enlargement_what(t, d)) + ", \"grid\": {\"nr_primitive\": " +
             std::to_string(g.nr_primitive) + ", \"r_min_bohr\": " + json_number(g.r_min) +
             ", \"r_max_bohr\": " + json_number(g.r_max) + ", \"nr\": " + std::to_string(g.nr) +
             ", \"nx\": " + std::to_string(g.nx) + ", \"ceiling_hartree\": " + json_number(g.ceiling) +
             "}, \"steps\": [" + std::to_string(c.steps[d][0]) + ", " + std::to_string(c.steps[d][1]) +
             "], \"converged\": " + json_bool(c.converged[d]) + "}" + (d + 1 < c.enlargements.size() ? "," : ""));
  }
  out.line("    ],");
  // A negative row means that there is no largest change. The three members below then become null
  // together, and the guard on each also keeps t.rows from being indexed with -1.
  const problem::ConvergenceCheck::Largest l = c.largest();
  std::string moving;
  for (std::size_t i = 0; i < c.changes.size(); ++i) {
    bool moves = false;
    for (const auto& change : c.changes[i]) moves = moves || (change && std::fabs(*change) > problem::kConvergedCm1);
    // The list holds the levels' numbers as the table shows them, not row indices. If the levels
    // numbered 3 and 7 move, the member becomes [3, 7]; if none does, it is an empty array.
    if (moves) moving += (moving.empty() ? "" : ", ") + std::to_string(t.rows[i].number);
  }
  out.line("    \"largest_change_cm1\": " + (l.row < 0 ? std::string("null") : json_number(l.cm1)) +
           ", \"largest_level\": " + (l.row < 0 ? std::string("null") : std::to_string(t.rows[l.row].number)) +
           ", \"largest_direction\": " +
           (l.row < 0 ? std::string("null") : json_string(problem::direction_key(l.direction))) + ",");
  out.line("    \"levels_moving\": [" + moving + "],");
  out.line("    \"summary\": " + json_string(problem::convergence_summary(t)));
  out.line("  },");
}

// The first members of the JSON of a run: the opening brace, "program",
// "cm1_per_hartree", "masses_amu", "molecule" (not for water),
// "electron_masses_per_amu" and "solver", whose "seeds" is `seeds`, a JSON
// value.
void write_json_head(const Provenance& p, const rovib::Isotopologue& molecule, const std::string& seeds,
                     LineSink& out) {
  // Opens the outer object that write_json_tail closes. `seeds` is inserted as it stands, without
  // quoting or escaping, so the caller must pass complete JSON: the vibrational document passes an
  // array of two numbers, the rotational one a quoted sentence.
  out.line("{");
  out.line("  \"program\": {\"name\": \"wexla-3d\", \"version\": " + json_string(p.version) + "},");
  out.line("  \"cm1_per_hartree\": " + json_number(p.cm1_per_hartree) + ",");
  // The masses are stored in the order of the atoms along the molecule, with the oxygen in the
  // middle at index 1.
  out.line("  \"masses_amu\": {\"H1\": " + json_number(p.masses_amu[0]) + ", \"O\": " + json_number(p.masses_amu[1]) +
           ", \"H2\": " + json_number(p.masses_amu[2]) + "},");
  // Water's JSON keeps its bytes; any other molecule is named, its masses
  // above (atom 1, the oxygen, atom 3).
  if (!molecule.is_water()) out.line("  " + molecule_json(molecule) + ",");
  out.line("  \"electron_masses_per_amu\": " + json_number(p.electron_masses_per_amu) + ",");
  out.line("  \"solver\": {\"max_steps\": " + std::to_string(p.max_steps) + ", \"bound_max_cm1\": " +
           json_number(p.bound_max_cm1) + ", \"check_every\": " + std::to_string(p.check_every) +
           ", \"check_growth\": " + json_number(p.check_growth) +
           ", \"merge_tol_cm1\": " + json_number(p.merge_tol_cm1) + ", \"margin_cm1\": " + json_number(p.margin_cm1) +
           ", \"seeds\": " + seeds + ", \"kept_mb\": " + std::to_string(p.kept_mb) + "},");
}

// The grid member: "nx_per_k" in a rotational run, "nr2" with two radial grids.
void write_json_grid(const Table& t, LineSink& out) {
  // The name of the angular key tells the two kinds of run apart although both take the value from
  // b.nx. "nr2" is absent, not null, for a molecule with exchange symmetry.
  const rovib::BasisParameters& b = t.basis();
  out.line("  \"grid\": {\"nr_primitive\": " + std::to_string(b.nr_primitive) +
           ", \"r_min_bohr\": " + json_number(b.r_min) + ", \"r_max_bohr\": " + json_number(b.r_max) +
           ", \"nr\": " + std::to_string(b.nr) + (t.rotational() ? ", \"nx_per_k\": " : ", \"nx\": ") +
           std::to_string(b.nx) + ", \"ceiling_hartree\": " + json_number(b.ceiling) +
           (t.exchange_symmetry() ? std::string() : ", \"nr2\": " + std::to_string(t.nr2())) + "},");
}

void write_json_notes(const Table& t, LineSink& out) {
  std::string notes;
  for (const std::string& note : t.grid_notes) notes += (notes.empty() ? "" : ", ") + json_string(note);
  // "grid_checked" is not stored anywhere: it is true exactly when the list of notes is empty, so
  // the two members cannot disagree.
  out.line(std::string("  \"grid_checked\": ") + json_bool(t.grid_notes.empty()) + ",");
  out.line("  \"grid_notes\": [" + notes + "],");
}

// The last members: "memory_estimate_bytes", "complete" and "warnings", and
// the closing brace.
void write_json_tail(const Table& t, LineSink& out) {
  // llround has no defined result for a value beyond the range of long long, which ends near
  // 9.22e18. The estimate is therefore capped first, and an infinite one is written as
  // 9000000000000000000.
  out.line("  \"memory_estimate_bytes\": " + std::to_string(std::llround(std::min(t.memory_estimate_bytes, 9e18))) +
           ",");
  out.line(std::string("  \"complete\": ") + json_bool(t.complete) + ",");
  std::string list;
  for (const std::string& w : t.warnings) list += (list.empty() ? "" : ", ") + json_string(w);
  // The only member line without a trailing comma, because the closing brace follows. Anything
  // added to the tail has to go above it.
  out.line("  \"warnings\": [" + list + "]");
  out.line("}");
}

// Writes the document of a run without rotation: head, grid, limit and notes, then one line per
// level and one per solver run. The convergence member, if there is one, goes between the runs and
// the tail.
void write_vibrational_json(const Table& t, const Provenance& p, LineSink& out) {
  write_json_head(p, t.molecule(), "[" + std::to_string(p.seeds[0]) + ", " + std::to_string(p.seeds[1]) + "]", out);
  write_json_grid(t, out);
  out.line("  \"limit_cm1\": " + json_number(t.limit_cm1) + ",");
  write_json_notes(t, out);
  out.line("  \"levels\": [");
  for (std::size_t i = 0; i < t.rows.size(); ++i) {
    const LevelRow& r = t.rows[i];
    // The whole level is one line. The optional changes come last, just before the closing brace,
    // because json_changes may return nothing.
    out.line("    {\"number\": " + std::to_string(r.number) + ", \"energy_cm1\": " + json_number(r.energy_cm1) +
             ", \"above_lowest_cm1\": " + json_number(r.above_lowest_cm1) +
             ", \"symmetry\": " + json_string(r.symmetry) + ", \"v1\": " + std::to_string(r.label.v1) +
             ", \"v2\": " + std::to_string(r.label.v2) + ", \"v3\": " + std::to_string(r.label.v3) +
             ", \"bound_cm1\": " + json_number(r.bound_cm1) + ", \"copies\": " + std::to_string(r.copies) +
             ", \"uncertain\": " + json_bool(r.label.uncertain()) + ", \"weight\": " + json_number(r.label.weight) +
             ", " + second_json(r.label) + ", \"weight2\": " + json_number(r.label.weight2) +
             ", \"uncertain_reason\": " + json_string(assignment::reason_text(r.label.reasons, " ")) +
             ", \"mean_r1_bohr\": " + json_number(r.geometry.r1_bohr) + ", \"mean_r_oh_bohr\": " +
             json_number(r.geometry.r_oh_bohr) + ", \"mean_theta_deg\": " + json_number(r.geometry.theta_deg) +
             ", \"mean_r_hh_bohr\": " + json_number(r.geometry.r_hh_bohr) + ", \"edge_weight_radial\": " +
             json_number(r.edge.radial) + ", \"edge_weight_angular\": " + json_number(r.edge.angular) +
             json_changes(t, i) + "}" + (i + 1 < t.rows.size() ? "," : ""));
  }
  out.line("  ],");
  out.line("  \"runs\": [");
  for (std::size_t i = 0; i < t.runs.size(); ++i) {
    const problem::BlockRun& s = t.runs[i];
    out.line("    {\"symmetry\": " + json_string(problem::block_text(s.block.key)) +
             ", \"steps\": " + std::to_string(s.steps) + ", \"matvecs\": " + std::to_string(s.matvecs) +
             ", \"converged\": " + json_bool(s.converged) + "}" + (i + 1 < t.runs.size() ? "," : ""));
  }
  out.line("  ],");
  if (t.convergence) write_json_convergence(t, out);
  write_json_tail(t, out);
}

// --partition: "partition_function": {"c2_cm_K", "share_threshold",
// "values": [{"temperature_K", "Q", "top_J", "top_J_share", "window_cm1",
// "limit_share", "missing_J", "converged"}, ...]}.
void write_json_partition(const Table& t, LineSink& out) {
  // This line opens both the object and its "values" array, and the line after the loop closes
  // both. The constant and the threshold stand outside the array because they hold for every
  // temperature.
  out.line("  \"partition_function\": {\"c2_cm_K\": " + json_number(linelist::kSecondRadiation) +
           ", \"share_threshold\": " + json_number(linelist::kPartitionShare) + ", \"values\": [");
  for (std::size_t i = 0; i < t.partition.size(); ++i) {
    const linelist::PartitionSum& q = t.partition[i];
    // Rotational quantum numbers joined as bare integers: 4 and 6 give [4, 6], and an empty list
    // gives [], which is still valid JSON.
    std::string missing;
    for (const int j : q.missing) missing += (missing.empty() ? "" : ", ") + std::to_string(j);
    out.line("    {\"temperature_K\": " + json_number(q.temperature) + ", \"Q\": " + json_number(q.q) +
             ", \"top_J\": " + std::to_string(q.top_j) + ", \"top_J_share\": " + json_number(q.top_j_share) +
             ", \"window_cm1\": " + json_number(q.window) + ", \"limit_share\": " + json_number(q.limit_share) +
             ", \"missing_J\": [" + missing + "], \"converged\": " + json_bool(q.converged()) + "}" +
             (i + 1 < t.partition.size() ? "," : ""));
  }
  out.line("  ]},");
}

// Writes the document of a rotational run. Its levels carry no running number as the vibrational
// ones do: they are told apart by J, parity, vibrational quanta, Ka and Kc. The marks per J come
// between the levels and the runs, and the partition function, if there is one, comes last before
// the tail.
void write_rotational_json(const Table& t, const Provenance& p, LineSink& out) {
  // A sentence stands in for the array of two seeds, since a rotational run can have more blocks
  // than two; the actual seed of each block is given in its entry under "runs".
  write_json_head(p, t.molecule(), json_string("block index + 1, in the order of runs"), out);
  write_json_grid(t, out);
  std::string js;
  for (const int j : t.js()) js += (js.empty() ? "" : ", ") + std::to_string(j);
  out.line("  \"J\": [" + js + "],");
  out.line("  \"limit_cm1\": " + json_number(t.limit_cm1) + ",");
  // Written only when true: a reader has to take a missing member as false.
  if (t.limit_default) out.line("  \"limit_default\": true,");
  // The ground is the table's lowest energy, and "above_ground_cm1" of each level comes from the
  // field that the vibrational document writes as "above_lowest_cm1".
  out.line("  \"ground_cm1\": " + json_number(t.lowest_cm1) + ",");
  write_json_notes(t, out);
  out.line("  \"levels\": [");
  for (std::size_t i = 0; i < t.rows.size(); ++i) {
    const LevelRow& r = t.rows[i];
    const assignment::Label& q = r.label;
    // "spin" is null for a level that is neither ortho nor para, while "exchange" is left out
    // entirely when the molecule has no exchange symmetry. Readers have to allow for both forms.
    out.line("    {\"J\": " + std::to_string(r.key.j) + ", \"parity\": " + json_string(parity_text(r.key.parity)) +
             ", \"symmetry\": " + json_string(r.symmetry) +
             ", \"spin\": " + (r.ortho() || r.para() ? json_string(r.spin) : std::string("null")) +
             ", \"v1\": " + std::to_string(q.v1) + ", \"v2\": " + std::to_string(q.v2) +
             ", \"v3\": " + std::to_string(q.v3) + ", \"Ka\": " + std::to_string(r.ka) +
             ", \"Kc\": " + std::to_string(r.kc) + ", \"energy_cm1\": " + json_number(r.energy_cm1) +
             ", \"above_ground_cm1\": " + json_number(r.above_lowest_cm1) +
             ", \"bound_cm1\": " + json_number(r.bound_cm1) + ", \"uncertain\": " + json_bool(q.uncertain()) +
             ", \"copies\": " + std::to_string(r.copies) + ", \"weight\": " + json_number(q.weight) +
             ", \"uncertain_reason\": " + json_string(assignment::reason_text(q.reasons, " ")) +
             (t.exchange_symmetry() ? ", \"exchange\": " + json_number(r.exchange_value) : std::string()) + "}" +
             (i + 1 < t.rows.size() ? "," : ""));
  }
  out.line("  ],");
  // Per J: the levels, those with an uncertain label and the count of each reason.
  out.line("  \"uncertain_per_J\": [");
  for (std::size_t i = 0; i < t.marks.size(); ++i) {
    const assignment::MarkCount& m = t.marks[i];
    std::string reasons;
    // by_reason is read with the index of kReasons, so the two must keep the same order and
    // length. Reasons with a count of 0 are written too, which gives every J the same set of keys.
    for (std::size_t r = 0; r < std::size(assignment::kReasons); ++r)
      reasons += std::string(r == 0 ? "" : ", ") + json_string(assignment::reason_name(assignment::kReasons[r])) +
                 ": " + std::to_string(m.by_reason[r]);
    out.line("    {\"J\": " + std::to_string(m.j) + ", \"levels\": " + std::to_string(m.levels) + ", \"uncertain\": " +
             std::to_string(m.uncertain) + ", \"reasons\": {" + reasons + "}}" + (i + 1 < t.marks.size() ? "," : ""));
  }
  out.line("  ],");
  out.line("  \"runs\": [");
  for (std::size_t i = 0; i < t.runs.size(); ++i) {
    const problem::BlockRun& r = t.runs[i];
    const problem::Block& b = r.block;
    // The entries must stay in the order of t.runs, because the head describes the seeds by the
    // block's position in this list.
    out.line("    {\"J\": " + std::to_string(b.key.j) + ", \"parity\": " + json_string(parity_text(b.key.parity)) +
             ", \"listed\": " + json_bool(b.listed) + ", \"dim\": " + std::to_string(b.dim) +
             ", \"seed\": " + std::to_string(b.seed) + ", \"steps\": " + std::to_string(r.steps) +
             ", \"matvecs\": " + std::to_string(r.matvecs) + ", \"levels\": " + std::to_string(r.levels) +
             ", \"converged\": " + json_bool(r.converged) + "}" + (i + 1 < t.runs.size() ? "," : ""));
  }
  out.line("  ],");
  // An empty list means that there are no sums to write, and the whole member is then left out.
  if (!t.partition.empty()) write_json_partition(t, out);
  write_json_tail(t, out);
}

}  // namespace

// Returns the bare member, key included, without indentation, a trailing comma or outer braces, so
// the caller has to place it inside an object and add the separator.
std::string molecule_json(const rovib::Isotopologue& m) {
  const rovib::SpinStatistics s = rovib::spin_statistics(m);
  // The default covers any kind other than the two below, so "spin_weights" is always present.
  // Weights of 1 for even and 3 for odd would give {"even": 1, "odd": 3}.
  std::string weights = "null";
  if (s.kind == rovib::SpinStatistics::Kind::exchange) {
    weights = "{\"even\": " + std::to_string(s.even) + ", \"odd\": " + std::to_string(s.odd) + "}";
  } else if (s.kind == rovib::SpinStatistics::Kind::single) {
    // With a single weight for all levels only `even` is read; `odd` plays no part in the output.
    weights = "{\"every_level\": " + std::to_string(s.even) + "}";
  }
  return "\"molecule\": {\"name\": " + json_string(m.name) + ", \"symmetry_group\": " + json_string(m.group()) +
         ", \"exchange_symmetry\": " + json_bool(m.symmetric()) + ", \"spin_weights\": " + weights + "}";
}

void write_json(const Table& t, const Provenance& p, LineSink& out) {
  // The same test also decides the name of the angular key in write_json_grid, so the layout and
  // its grid member always agree.
  if (t.rotational()) {
    write_rotational_json(t, p, out);
  } else {
    write_vibrational_json(t, p, out);
  }
}

void write_listing(const Table& table, const Provenance& provenance, Options::Format format, LineSink& out) {
  // The provenance reaches only the JSON; the CSV and the plain table are written from the table
  // alone. There is no default case, so a value outside the three formats writes nothing.
  switch (format) {
    case Options::Format::csv: write_csv(table, out); break;
    case Options::Format::json: write_json(table, provenance, out); break;
    case Options::Format::table: write_table(table, out); break;
  }
}

}  // namespace wexla::app3d
