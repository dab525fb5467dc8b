#include "wexla-levels/export.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "common/format.h"
#include "output/utf8.h"

namespace wexla {

using output::utf8_sequence;

namespace {

std::string num(double x) { return general_number(x); }
// JSON has no NaN or infinity: such a value is written as null.
std::string json_num(double x) { return std::isfinite(x) ? general_number(x) : "null"; }

// A JSON string: quotes, backslashes and control characters escaped, each byte
// that is not well-formed UTF-8 replaced by U+FFFD (a strict parser refuses it).
std::string json_string(std::string_view s) {
  std::string out = "\"";
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t n = utf8_sequence(s, i);
    if (n == 0) {
      out += "\\ufffd";
      ++i;
      continue;
    }
    const char c = s[i];
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
          out += buf;
        } else {
          out.append(s.substr(i, n));
        }
    }
    i += n;
  }
  return out + "\"";
}

double lowest_of(const LevelTable& t) { return t.levels.empty() ? 0.0 : t.levels.front().energy; }

}  // namespace

void write_csv(const LevelTable& table, bool all, LineSink& out) {
  out.line("kind,number,line,energy_cm1,above_lowest_cm1,symmetry,bound_cm1,copies,weight,partner");
  for (const Level& lv : table.levels) {
    out.line("level," + std::to_string(lv.number) + "," + std::to_string(lv.line) + "," + num(lv.energy) + "," +
             num(lv.above_lowest) + "," + symmetry_name(lv.symmetry) + "," + num(lv.bound) + "," +
             std::to_string(lv.copies) + "," + num(lv.weight) + "," +
             (lv.partner > 0 ? std::to_string(lv.partner) : std::string()));
  }
  if (!all) return;
  const double lowest = lowest_of(table);
  for (const Unconverged& u : table.unconverged) {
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
  out.line("  \"emax_cm1\": " + json_num(t.emax) + ",");
  out.line("  \"bound_max_cm1\": " + json_num(t.bound_max) + ",");
  out.line("  \"merge_tol_cm1\": " + json_num(t.merge_tol) + ",");
  out.line("  \"a1_min_log10\": " + json_num(t.a1_min) + ",");
  out.line("  \"b2_max_log10\": " + json_num(t.b2_max) + ",");
  out.line("  \"pair_gap_cm1\": " + json_num(t.pair_gap) + ",");
  out.line("  \"weight_scale\": " + json_num(table.weight_scale) + ",");
  out.line("  \"unconverged_count\": " + std::to_string(table.unconverged.size()) + ",");
  out.line("  \"levels\": [");
  for (std::size_t i = 0; i < table.levels.size(); ++i) {
    const Level& lv = table.levels[i];
    out.line("    {\"number\": " + std::to_string(lv.number) + ", \"line\": " + std::to_string(lv.line) +
             ", \"energy_cm1\": " + json_num(lv.energy) + ", \"above_lowest_cm1\": " + json_num(lv.above_lowest) +
             ", \"symmetry\": " + json_string(symmetry_name(lv.symmetry)) + ", \"bound_cm1\": " + json_num(lv.bound) +
             ", \"copies\": " + std::to_string(lv.copies) + ", \"weight\": " + json_num(lv.weight) +
             ", \"partner\": " + (lv.partner > 0 ? std::to_string(lv.partner) : std::string("null")) + "}" +
             (i + 1 < table.levels.size() ? "," : ""));
  }
  if (!all) {
    out.line("  ]");
  } else {
    out.line("  ],");
    out.line("  \"unconverged\": [");
    const double lowest = lowest_of(table);
    for (std::size_t i = 0; i < table.unconverged.size(); ++i) {
      const Unconverged& u = table.unconverged[i];
      out.line("    {\"line\": " + std::to_string(u.line) + ", \"energy_cm1\": " + json_num(u.energy) +
               ", \"above_lowest_cm1\": " + json_num(u.energy - lowest) + ", \"bound_cm1\": " + json_num(u.bound) + "}" +
               (i + 1 < table.unconverged.size() ? "," : ""));
    }
    out.line("  ]");
  }
  out.line("}");
}

}  // namespace wexla
