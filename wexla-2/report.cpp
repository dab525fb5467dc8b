/*
 * Formats the report's lines; level_fields alone fixes the column layout, so level_line and
 * write_levels cannot differ.
 */
#include "wexla-2/report.h"

#include "common/format.h"

namespace wexla {

std::string kl_line(std::int32_t kl) { return FreeLine().text("  kl=").num(kl).str(); }

std::string completion_line(std::int32_t kl, std::int32_t ierr) {
  return FreeLine().text("kl,ierr=").num(kl).num(ierr).str();
}

FieldLine<72> level_fields(std::int32_t i, double energy, double z1, double z2, double z3) {
  FieldLine<72> line;
  // The widths add up to 7 + 20 + 3 * 15 = 72, the size of the line, so widening a field means
  // changing the template argument too.
  line.i(i, 7).f(energy, 20, 12).e(z1, 15, 6).e(z2, 15, 6).e(z3, 15, 6);
  return line;
}

std::string level_line(std::int32_t i, double energy, double z1, double z2, double z3) {
  return std::string(level_fields(i, energy, z1, z2, z3).view());
}

void write_levels(LineSink& out, std::int32_t kl, std::span<const double> energy, ColMajorView<const double> z) {
  for (std::int32_t i = 1; i <= kl; ++i) out.line(level_fields(i, energy[i - 1], z(i, 1), z(i, 2), z(i, 3)).view());
}

}  // namespace wexla
