/*
 * Loads the first kl coefficient records into three arrays indexed by step and gives a norm bound
 * for the resulting matrix. The arrays start at zero and have length kl, so the step number alone
 * decides where a record lands.
 */
#include "wexla-levels/lanczos_matrix.h"

#include <cmath>

#include "coefficients/reader.h"
#include "common/fatal.h"

namespace wexla {

double LanczosMatrix::norm() const {
  double amax = 0.0;
  double bmax = 0.0;
  for (const double a : alpha) amax = std::fmax(amax, std::fabs(a));
  // A row holds one diagonal element and at most two couplings, so its absolute sum cannot exceed
  // amax + 2 bmax, which bounds the eigenvalues too.
  for (const double b : beta) bmax = std::fmax(bmax, std::fabs(b));
  return amax + 2.0 * bmax;
}

LanczosMatrix read_lanczos_matrix(const std::string& path, int kl) {
  LanczosMatrix m;
  m.alpha.assign(static_cast<std::size_t>(kl), 0.0);
  m.beta.assign(static_cast<std::size_t>(kl), 0.0);
  m.sk.assign(static_cast<std::size_t>(kl), 0.0);
  // This program only reads: a missing file is an error, never created.
  CoefficientReader reader(path, CoefficientReader::IfMissing::refuse);
  for (int n = 1; n <= kl; ++n) {
    const auto rec = reader.next();
    if (!rec) {
      io_error(path, "holds " + std::to_string(n - 1) + " records, but the report was made with kl = " +
                         std::to_string(kl) + " (a coefficient file cut short, or not of the same run)");
    }
    if (!std::isfinite(rec->alpha) || !std::isfinite(rec->beta) || !std::isfinite(rec->sk)) {
      io_error(path, "record " + std::to_string(n) + " (step " + std::to_string(rec->k) +
                         "): a coefficient is not a finite number");
    }
    // A skipped record still counts towards the kl records read, and its coefficients have already
    // had to be finite.
    if (rec->k < 1 || rec->k > kl) continue;
    const auto at = static_cast<std::size_t>(rec->k - 1);
    m.alpha[at] = rec->alpha;
    m.beta[at] = rec->beta;
    m.sk[at] = rec->sk;
  }
  return m;
}

}  // namespace wexla
