#include "wexla-1/step_output.h"

#include "common/format.h"

namespace wexla {

std::string step_line(const LanczosRecord& r) {
  std::string s = " ";
  s += int_field(r.k, 5);
  s += fixed_field(r.alpha, 20, 13);
  s += fixed_field(r.beta, 20, 13);
  s += fixed_field(r.sk, 20, 13);
  return s;
}

}  // namespace wexla
