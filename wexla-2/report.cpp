#include "wexla-2/report.h"

#include "common/format.h"

namespace wexla {

std::string kl_line(std::int32_t kl) { return FreeLine().text("  kl=").num(kl).str(); }

std::string completion_line(std::int32_t kl, std::int32_t ierr) {
  return FreeLine().text("kl,ierr=").num(kl).num(ierr).str();
}

std::string level_line(std::int32_t i, double energy, double z1, double z2, double z3) {
  std::string line;
  line.reserve(72);
  line += int_field(i, 7);
  line += fixed_field(energy, 20, 12);
  line += exp_field(z1, 15, 6);
  line += exp_field(z2, 15, 6);
  line += exp_field(z3, 15, 6);
  return line;
}

void write_levels(LineSink& out, std::int32_t kl, std::span<const double> energy, ColMajorView<const double> z) {
  for (std::int32_t i = 1; i <= kl; ++i) out.line(level_line(i, energy[i - 1], z(i, 1), z(i, 2), z(i, 3)));
}

}  // namespace wexla
