/*
 * Writes a finished level table as CSV rows or as one JSON object, line by line to the sink. Both
 * writers take the levels in table order and add the unconverged values only when asked for all.
 * The energies of those values are also given relative to the first level, so the table's levels
 * must be in ascending order. Nothing is recomputed except that difference.
 */
#include "wexla-levels/export.h"

#include <string>

#include "common/format.h"
#include "output/json.h"

namespace wexla {

using output::json_number;
using output::json_string;

namespace {

std::string num(double x) { return general_number(x); }

// With no level in the table the reference is 0, so an unconverged value's height above the lowest
// equals its energy.
double lowest_of(const LevelTable& t) { return t.levels.empty() ? 0.0 : t.levels.front().energy; }

}  // namespace

void write_csv(const LevelTable& table, bool all, LineSink& out) {
  out.line("kind,number,line,energy_cm1,above_lowest_cm1,symmetry,bound_cm1,copies,weight,partner");
  for (const Level& lv : table.levels) {
    // Ten fields in the order of the header. A partner of 0 means none and becomes an empty field
    // here, but null in the JSON.
    out.line("level," + std::to_string(lv.number) + "," + std::to_string(lv.line) + "," + num(lv.energy) + "," +
             num(lv.above_lowest) + "," + symmetry_name(lv.symmetry) + "," + num(lv.bound) + "," +
             std::to_string(lv.copies) + "," + num(lv.weight) + "," +
             (lv.partner > 0 ? std::to_string(lv.partner) : std::string()));
  }
  if (!all) return;
  const double lowest = lowest_of(table);
  for (const Unconverged& u : table.unconverged) {
    // The empty fields keep the ten columns aligned: number after the kind, symmetry before the
    // bound, then copies, weight and partner at the end.
    out.line("unconverged,," + std::to_string(u.line) + "," + num(u.energy) + "," + num(u.energy - lowest) + ",," +
             num(u.bound) + ",,,");
  }
}

void write_json(const LevelTable& table, bool all, LineSink& out) {
  const Thresholds& t = table.thresholds;
  out.line("{");
  out.line("  \"report\": " + json_string(table.report_name) + ",");
  out.line("  \"coefficients\": " + json_string(table.coefficient_name) + ",");
  out.line("  \"kl\": " + std::to_string(table.kl) + ",");
  out.line("  \"emax_cm1\": " + json_number(t.emax) + ",");
  out.line("  \"bound_max_cm1\": " + json_number(t.bound_max) + ",");
  out.line("  \"merge_tol_cm1\": " + json_number(t.merge_tol) + ",");
  out.line("  \"a1_min_log10\": " + json_number(t.a1_min) + ",");
  out.line("  \"b2_max_log10\": " + json_number(t.b2_max) + ",");
  out.line("  \"pair_gap_cm1\": " + json_number(t.pair_gap) + ",");
  out.line("  \"weight_scale\": " + json_number(table.weight_scale) + ",");
  // Written whether or not all is set, so a reader of the short form still learns how many values
  // were left out.
  out.line("  \"unconverged_count\": " + std::to_string(table.unconverged.size()) + ",");
  out.line("  \"levels\": [");
  for (std::size_t i = 0; i < table.levels.size(); ++i) {
    const Level& lv = table.levels[i];
    out.line("    {\"number\": " + std::to_string(lv.number) + ", \"line\": " + std::to_string(lv.line) +
             ", \"energy_cm1\": " + json_number(lv.energy) + ", \"above_lowest_cm1\": " + json_number(lv.above_lowest) +
             ", \"symmetry\": " + json_string(symmetry_name(lv.symmetry)) +
             ", \"bound_cm1\": " + json_number(lv.bound) + ", \"copies\": " + std::to_string(lv.copies) +
             ", \"weight\": " + json_number(lv.weight) +
             ", \"partner\": " + (lv.partner > 0 ? std::to_string(lv.partner) : std::string("null")) + "}" +
             (i + 1 < table.levels.size() ? "," : ""));
  }
  // JSON allows no trailing comma, so the closing bracket of the levels gets one only when the
  // unconverged array follows.
  if (!all) {
    out.line("  ]");
  } else {
    out.line("  ],");
    out.line("  \"unconverged\": [");
    const double lowest = lowest_of(table);
    for (std::size_t i = 0; i < table.unconverged.size(); ++i) {
      const Unconverged& u = table.unconverged[i];
      out.line("    {\"line\": " + std::to_string(u.line) + ", \"energy_cm1\": " + json_number(u.energy) +
               ", \"above_lowest_cm1\": " + json_number(u.energy - lowest) +
               ", \"bound_cm1\": " + json_number(u.bound) + "}" + (i + 1 < table.unconverged.size() ? "," : ""));
    }
    out.line("  ]");
  }
  out.line("}");
}

}  // namespace wexla
