/*
 * Loads the alpha, beta and sk coefficients of the first kl steps into arrays indexed by step
 * minus one, and ends the program unless every step is there and finite.
 */
#include "wexla-levels/read_matrix.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "coefficients/reader.h"
#include "coefficients/steps.h"
#include "common/fatal.h"

namespace wexla {

LanczosMatrix read_lanczos_matrix(const std::string& path, int kl) {
  LanczosMatrix m;
  m.alpha.assign(static_cast<std::size_t>(kl), 0.0);
  m.beta.assign(static_cast<std::size_t>(kl), 0.0);
  m.sk.assign(static_cast<std::size_t>(kl), 0.0);
  // Remembers which record supplied each step, so that an error can name the record as well as the
  // step.
  std::vector<std::int32_t> record_of(static_cast<std::size_t>(kl), 0);
  // This program only reads: a missing file is an error, never created.
  CoefficientReader reader(path, CoefficientReader::IfMissing::refuse);
  const std::int32_t n = read_steps(reader, kl, {m.alpha, m.beta, m.sk, record_of});
  // This test must come before the loop below: entries that were not filled still hold 0.0, which
  // is finite and would pass as a coefficient.
  if (n < kl) {
    io_error(path, "holds " + std::to_string(n) + " records, but the report was made with kl = " + std::to_string(kl) +
                       " (a coefficient file cut short, or not of the same run)");
  }
  for (int k = 1; k <= kl; ++k) {
    const auto at = static_cast<std::size_t>(k - 1);
    if (!std::isfinite(m.alpha[at]) || !std::isfinite(m.beta[at]) || !std::isfinite(m.sk[at])) {
      io_error(path, "record " + std::to_string(record_of[at]) + " (step " + std::to_string(k) +
                         "): a coefficient is not a finite number");
    }
  }
  return m;
}

}  // namespace wexla
