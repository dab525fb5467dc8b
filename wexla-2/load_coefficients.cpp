#include "wexla-2/load_coefficients.h"

#include "coefficients/steps.h"
#include "common/fatal.h"

namespace wexla {

void load_coefficients(CoefficientReader& reader, std::int32_t kl, std::span<double> diag, std::span<double> subdiag,
                       ColMajorView<double> z, std::span<std::int32_t> record_of) {
  const std::size_t rows = diag.size();
  // Step k: diag(k), subdiag(k + 1), z(k, 3), all at index k - 1 of these spans.
  const StepColumns columns{diag, subdiag.subspan(1), z.data().subspan(2 * static_cast<std::size_t>(z.ld()), rows),
                            record_of};
  if (read_steps(reader, kl, columns) < kl) stop(" not enough data");
}

}  // namespace wexla
