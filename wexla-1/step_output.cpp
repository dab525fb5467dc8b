/*
 * Formats a step's coefficients as one fixed-width line: 1 + 5 + 3 * 20 = 66 characters fill the
 * buffer.
 */
#include "wexla-1/step_output.h"

#include "common/format.h"

namespace wexla {

FieldLine<66> step_fields(const LanczosRecord& r) {
  FieldLine<66> line;
  line.blank().i(r.k, 5).f(r.alpha, 20, 13).f(r.beta, 20, 13).f(r.sk, 20, 13);
  return line;
}

std::string step_line(const LanczosRecord& r) { return std::string(step_fields(r).view()); }

}  // namespace wexla
