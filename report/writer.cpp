/*
 * Formats the report's two header lines and its level lines, and sends the level lines to a
 * LineSink. Field widths come from report/layout.h, which the reader uses too, so both sides
 * change together.
 */
#include "report/writer.h"

#include "report/layout.h"

namespace wexla {

namespace layout = report_layout;

std::string kl_line(std::int32_t kl) { return FreeLine().text("  kl=").num(kl).str(); }

std::string completion_line(std::int32_t kl, std::int32_t ierr) {
  return FreeLine().text("kl,ierr=").num(kl).num(ierr).str();
}

FieldLine<72> level_fields(std::int32_t i, double energy, double z1, double z2, double z3) {
  static_assert(layout::kLevelWidth == 72);
  FieldLine<72> line;
  line.i(i, layout::kIndex.width)
      .f(energy, layout::kEnergy.width, layout::kEnergyDecimals)
      .e(z1, layout::kZ1.width, layout::kZDigits)
      .e(z2, layout::kZ2.width, layout::kZDigits)
      .e(z3, layout::kZ3.width, layout::kZDigits);
  return line;
}

std::string level_line(std::int32_t i, double energy, double z1, double z2, double z3) {
  return std::string(level_fields(i, energy, z1, z2, z3).view());
}

FieldOverflow write_levels(LineSink& out, std::int32_t kl, std::span<const double> energy,
                           ColMajorView<const double> z) {
  FieldOverflow overflow;
  for (std::int32_t i = 1; i <= kl; ++i) {
    // energy counts from 0, z from 1; both must hold kl rows.
    const FieldLine<72> line = level_fields(i, energy[i - 1], z(i, 1), z(i, 2), z(i, 3));
    // A field never holds an asterisk but when its number did not fit.
    if (line.view().find('*') != std::string_view::npos) {
      // Keeps the first such level; it means nothing while lines is 0. The line is written all the
      // same.
      if (overflow.lines == 0) overflow.first = i;
      ++overflow.lines;
    }
    out.line(line.view());
  }
  return overflow;
}

}  // namespace wexla
