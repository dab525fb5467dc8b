/*
 * Builds each CSV row by joining the two ids, the ten fields of each level and four closing
 * quantities, in the order the header constant names them. Text fields are written without
 * quoting, so a symmetry or spin must not contain a comma.
 */
#include "output/transitions_csv.h"

#include <cmath>

#include "common/format.h"

namespace wexla::output {

namespace {

std::string number(double x) { return std::isfinite(x) ? general_number(x) : std::string(); }

std::string level(const CsvLevel& l) {
  return std::to_string(l.j) + "," + (l.parity > 0 ? "+" : "-") + "," + l.symmetry + "," +
         (l.spin.empty() ? std::string("-") : l.spin) + "," + std::to_string(l.v1) + "," + std::to_string(l.v2) + "," +
         std::to_string(l.v3) + "," + std::to_string(l.ka) + "," + std::to_string(l.kc) + "," + number(l.energy_cm1);
}

}  // namespace

// Without an intensity the row still ends in its comma, which keeps the count at 26 fields.
std::string transition_csv_row(const CsvTransition& t) {
  return std::to_string(t.upper.id) + "," + std::to_string(t.lower.id) + "," + level(t.upper) + "," + level(t.lower) +
         "," + number(t.wavenumber) + "," + number(t.strength) + "," + number(t.einstein_a) + "," +
         (t.intensity ? number(*t.intensity) : std::string());
}

void write_transitions_csv(std::span<const CsvTransition> rows, LineSink& out) {
  out.line(kTransitionsCsvHeader);
  for (const CsvTransition& t : rows) out.line(transition_csv_row(t));
}

}  // namespace wexla::output
