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

// The second label's quanta, empty (CSV) or null (JSON) when there is none.
std::string second_csv(const assignment::Label& l) {
  if (!l.second) return ",,";
  return std::to_string(l.second->v1) + "," + std::to_string(l.second->v2) + "," + std::to_string(l.second->v3);
}
std::string second_json(const assignment::Label& l) {
  const auto q = [&](int v) { return l.second ? std::to_string(v) : std::string("null"); };
  const assignment::Quanta s = l.second.value_or(assignment::Quanta{});
  return "\"v1_2\": " + q(s.v1) + ", \"v2_2\": " + q(s.v2) + ", \"v3_2\": " + q(s.v3);
}

}  // namespace

void write_csv(const Table& t, LineSink& out) {
  out.line(
      "number,energy_cm1,above_lowest_cm1,symmetry,v1,v2,v3,bound_cm1,copies,uncertain,weight,v1_2,v2_2,v3_2,weight2,"
      "uncertain_reason");
  for (const LevelRow& r : t.rows) {
    out.line(std::to_string(r.number) + "," + csv_number(r.energy_cm1) + "," + csv_number(r.above_lowest_cm1) + "," +
             rovib::block_name(r.block) + "," + std::to_string(r.label.v1) + "," + std::to_string(r.label.v2) + "," +
             std::to_string(r.label.v3) + "," + csv_number(r.bound_cm1) + "," + std::to_string(r.copies) + "," +
             (r.label.uncertain() ? "yes" : "no") + "," + csv_number(r.label.weight) + "," + second_csv(r.label) + "," +
             csv_number(r.label.weight2) + "," + assignment::reason_text(r.label.reasons, " "));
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
             ", \"copies\": " + std::to_string(r.copies) + ", \"uncertain\": " + json_bool(r.label.uncertain()) +
             ", \"weight\": " + json_number(r.label.weight) + ", " + second_json(r.label) +
             ", \"weight2\": " + json_number(r.label.weight2) + ", \"uncertain_reason\": " +
             json_string(assignment::reason_text(r.label.reasons, " ")) + "}" + (i + 1 < t.rows.size() ? "," : ""));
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
