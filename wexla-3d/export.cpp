#include "wexla-3d/export.h"

#include <cmath>
#include <string>

#include "common/format.h"
#include "output/json.h"

namespace wexla::app3d {

using output::json_bool;
using output::json_number;
using output::json_string;

namespace {

// Shortest round-trip form; CSV leaves a value that is not finite empty.
std::string csv_number(double x) { return std::isfinite(x) ? general_number(x) : std::string(); }
std::string json_name(rovib::Block b) { return json_string(rovib::block_name(b)); }

}  // namespace

void write_csv(const Table& t, LineSink& out) {
  out.line(
      "number,energy_cm1,above_lowest_cm1,symmetry,v1,v2,v3,bound_cm1,copies,uncertain,"
      "mean_r1_bohr,mean_r_oh_bohr,mean_theta_deg,mean_r_hh_bohr");
  for (const LevelRow& r : t.rows) {
    const assignment::Geometry& g = r.geometry;
    out.line(std::to_string(r.number) + "," + csv_number(r.energy_cm1) + "," + csv_number(r.above_lowest_cm1) + "," +
             rovib::block_name(r.block) + "," + std::to_string(r.label.v1) + "," + std::to_string(r.label.v2) + "," +
             std::to_string(r.label.v3) + "," + csv_number(r.bound_cm1) + "," + std::to_string(r.copies) + "," +
             (r.label.uncertain ? "yes" : "no") + "," + csv_number(g.r1_bohr) + "," + csv_number(g.r_oh_bohr) + "," +
             csv_number(g.theta_deg) + "," + csv_number(g.r_hh_bohr));
  }
}

void write_json(const Table& t, LineSink& out) {
  const rovib::BasisParameters& b = t.basis;
  const Provenance& p = t.provenance;
  out.line("{");
  out.line("  \"program\": {\"name\": \"wexla-3d\", \"version\": " + json_string(p.version) + "},");
  out.line("  \"cm1_per_hartree\": " + json_number(p.cm1_per_hartree) + ",");
  out.line("  \"masses_amu\": {\"H1\": " + json_number(p.masses_amu[0]) + ", \"O\": " + json_number(p.masses_amu[1]) +
           ", \"H2\": " + json_number(p.masses_amu[2]) + "},");
  out.line("  \"electron_masses_per_amu\": " + json_number(p.electron_masses_per_amu) + ",");
  out.line(
      "  \"solver\": {\"max_steps\": " + std::to_string(p.max_steps) +
      ", \"bound_max_cm1\": " + json_number(p.bound_max_cm1) + ", \"check_every\": " + std::to_string(p.check_every) +
      ", \"check_growth\": " + json_number(p.check_growth) + ", \"merge_tol_cm1\": " + json_number(p.merge_tol_cm1) +
      ", \"margin_cm1\": " + json_number(p.margin_cm1) + ", \"seeds\": [" + std::to_string(p.seeds[0]) + ", " +
      std::to_string(p.seeds[1]) + "], \"store_mb\": " + std::to_string(p.store_mb) + "},");
  out.line("  \"grid\": {\"nr_primitive\": " + std::to_string(b.nr_primitive) + ", \"r_min_bohr\": " +
           json_number(b.r_min) + ", \"r_max_bohr\": " + json_number(b.r_max) + ", \"nr\": " + std::to_string(b.nr) +
           ", \"nx\": " + std::to_string(b.nx) + ", \"ceiling_hartree\": " + json_number(b.ceiling) + "},");
  out.line("  \"limit_cm1\": " + json_number(t.limit_cm1) + ",");
  std::string notes;
  for (const std::string& note : t.grid_notes) notes += (notes.empty() ? "" : ", ") + json_string(note);
  out.line(std::string("  \"grid_checked\": ") + json_bool(t.grid_notes.empty()) + ",");
  out.line("  \"grid_notes\": [" + notes + "],");
  out.line("  \"levels\": [");
  for (std::size_t i = 0; i < t.rows.size(); ++i) {
    const LevelRow& r = t.rows[i];
    out.line("    {\"number\": " + std::to_string(r.number) + ", \"energy_cm1\": " + json_number(r.energy_cm1) +
             ", \"above_lowest_cm1\": " + json_number(r.above_lowest_cm1) + ", \"symmetry\": " + json_name(r.block) +
             ", \"v1\": " + std::to_string(r.label.v1) + ", \"v2\": " + std::to_string(r.label.v2) +
             ", \"v3\": " + std::to_string(r.label.v3) + ", \"bound_cm1\": " + json_number(r.bound_cm1) +
             ", \"copies\": " + std::to_string(r.copies) + ", \"uncertain\": " + json_bool(r.label.uncertain) +
             ", \"mean_r1_bohr\": " + json_number(r.geometry.r1_bohr) + ", \"mean_r_oh_bohr\": " +
             json_number(r.geometry.r_oh_bohr) + ", \"mean_theta_deg\": " + json_number(r.geometry.theta_deg) +
             ", \"mean_r_hh_bohr\": " + json_number(r.geometry.r_hh_bohr) + "}" + (i + 1 < t.rows.size() ? "," : ""));
  }
  out.line("  ],");
  out.line("  \"runs\": [");
  for (std::size_t i = 0; i < t.runs.size(); ++i) {
    const BlockSummary& s = t.runs[i];
    out.line("    {\"symmetry\": " + json_name(s.block) + ", \"steps\": " + std::to_string(s.steps) +
             ", \"matvecs\": " + std::to_string(s.matvecs) + ", \"converged\": " + json_bool(s.converged) + "}" +
             (i + 1 < t.runs.size() ? "," : ""));
  }
  out.line("  ]");
  out.line("}");
}

}  // namespace wexla::app3d
