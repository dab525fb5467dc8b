#include "wexla-2/load_coefficients.h"

#include <string>

#include "common/fatal.h"

namespace wexla {

void load_coefficients(CoefficientReader& reader, std::int32_t kl, std::span<double> diag,
                       std::span<double> subdiag, ColMajorView<double> z) {
  const auto rows = static_cast<std::int64_t>(diag.size());
  for (std::int32_t i = 1; i <= kl; ++i) {
    const auto record = reader.next();
    if (!record) stop(" not enough data");
    const std::int64_t k = record->k;
    if (k < 1 || k > rows) {
      io_error(reader.name(), "record " + std::to_string(reader.records_read()) + ": step number k = " +
                                  std::to_string(k) + ", expected 1 to " + std::to_string(rows));
    }
    diag[k - 1] = record->alpha;
    if (k < static_cast<std::int64_t>(subdiag.size())) subdiag[k] = record->beta;
    z(static_cast<int>(k), 3) = record->sk;
  }
}

}  // namespace wexla
