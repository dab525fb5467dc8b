#include "wexla-3d/export.h"

#include <algorithm>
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
  out.line("number,energy_cm1,above_lowest_cm1,symmetry,v1,v2,v3,bound_cm1,copies,uncertain");
  for (const LevelRow& r : t.rows) {
    out.line(std::to_string(r.number) + "," + csv_number(r.energy_cm1) + "," + csv_number(r.above_lowest_cm1) + "," +
             rovib::block_name(r.block) + "," + std::to_string(r.label.v1) + "," + std::to_string(r.label.v2) + "," +
             std::to_string(r.label.v3) + "," + csv_number(r.bound_cm1) + "," + std::to_string(r.copies) + "," +
             (r.label.uncertain ? "yes" : "no"));
  }
}

void write_json(const Table& t, LineSink& out) {
  const rovib::BasisParameters& b = t.basis;
  out.line("{");
  out.line("  \"grid\": {\"nr_primitive\": " + std::to_string(b.nr_primitive) + ", \"r_min_bohr\": " +
           json_number(b.r_min) + ", \"r_max_bohr\": " + json_number(b.r_max) + ", \"nr\": " + std::to_string(b.nr) +
           ", \"nx\": " + std::to_string(b.nx) + ", \"ceiling_hartree\": " + json_number(b.ceiling) + "},");
  out.line("  \"limit_cm1\": " + json_number(t.limit_cm1) + ",");
  out.line("  \"levels\": [");
  for (std::size_t i = 0; i < t.rows.size(); ++i) {
    const LevelRow& r = t.rows[i];
    out.line("    {\"number\": " + std::to_string(r.number) + ", \"energy_cm1\": " + json_number(r.energy_cm1) +
             ", \"above_lowest_cm1\": " + json_number(r.above_lowest_cm1) + ", \"symmetry\": " + json_name(r.block) +
             ", \"v1\": " + std::to_string(r.label.v1) + ", \"v2\": " + std::to_string(r.label.v2) +
             ", \"v3\": " + std::to_string(r.label.v3) + ", \"bound_cm1\": " + json_number(r.bound_cm1) +
             ", \"copies\": " + std::to_string(r.copies) + ", \"uncertain\": " + json_bool(r.label.uncertain) +
             ", \"edge_weight_radial\": " + json_number(r.edge.radial) +
             ", \"edge_weight_angular\": " + json_number(r.edge.angular) + "}" + (i + 1 < t.rows.size() ? "," : ""));
  }
  out.line("  ],");
  out.line("  \"runs\": [");
  for (std::size_t i = 0; i < t.runs.size(); ++i) {
    const BlockSummary& s = t.runs[i];
    out.line("    {\"symmetry\": " + json_name(s.block) + ", \"steps\": " + std::to_string(s.steps) +
             ", \"matvecs\": " + std::to_string(s.matvecs) + ", \"converged\": " + json_bool(s.converged) + "}" +
             (i + 1 < t.runs.size() ? "," : ""));
  }
  out.line("  ],");
  out.line("  \"memory_estimate_bytes\": " + std::to_string(std::llround(std::min(t.memory_estimate_bytes, 9e18))) +
           ",");
  out.line(std::string("  \"complete\": ") + json_bool(t.complete) + ",");
  std::string warnings;
  for (const std::string& w : t.warnings) warnings += (warnings.empty() ? "" : ", ") + json_string(w);
  out.line("  \"warnings\": [" + warnings + "]");
  out.line("}");
}

}  // namespace wexla::app3d
