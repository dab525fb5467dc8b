#include "wexla-2/run.h"

#include <cmath>
#include <istream>
#include <ostream>
#include <span>

#include "coefficients/reader.h"
#include "common/col_major.h"
#include "common/fatal.h"
#include "common/format.h"
#include "common/output_file.h"
#include "wexla-2/load_coefficients.h"
#include "wexla-2/read_kl.h"
#include "wexla-2/report.h"
#include "wexla-2/report_file.h"
#include "wexla-2/rst1nx.h"
#include "wexla-2/tiny_matrix.h"

namespace wexla {

int run_wexla2(SpectrumArrays& arrays, std::istream& input, std::ostream& prompt, std::ostream& warnings,
               QlProgress* progress, const SpectrumFiles& files) {
  ReportFile report(files.report);
  CoefficientReader coefficients(files.coefficients);
  if (same_regular_file(files.report, files.coefficients)) {
    io_error(files.report, "is the coefficient file " + files.coefficients +
                               " (a link or another name for it); the report is never written over it");
  }

  prompt << kPrompt << '\n' << std::flush;
  const std::int32_t kl = read_kl(input, "standard input");
  if (kl > kSpectrumCapacity) {
    io_error("standard input", "kl = " + std::to_string(kl) + " is above the capacity of " +
                                   std::to_string(kSpectrumCapacity) + " Lanczos steps; expected at most " +
                                   std::to_string(kSpectrumCapacity));
  }
  report.line(kl_line(kl));

  const ColMajorView<double> z(std::span<double>(arrays.z), kSpectrumCapacity);
  load_coefficients(coefficients, kl, arrays.diag, arrays.subdiag, z);

  const QlWatch watch{arrays.unconverged, progress};
  const int matz = 1;
  const int nadd = 1;
  // A matrix of tiny entries is diagonalised scaled up by an exact power of two
  // (the factor is 1 for every sound run) and its eigenvalues scaled back.
  const int scale = scale_up_tiny(kl, arrays.diag, arrays.subdiag);
  const std::int32_t ierr = rst1nx(kSpectrumCapacity, kl, arrays.diag, arrays.subdiag, matz, nadd, z, watch);
  scale_down(kl, arrays.diag, scale);
  report.line(completion_line(kl, ierr));

  for (std::int32_t i = 1; i <= kl; ++i) arrays.diag[i - 1] = arrays.diag[i - 1] * kAutocm;
  const ColMajorView<const double> zc(std::span<const double>(arrays.z), kSpectrumCapacity);
  write_levels(report, kl, arrays.diag, zc);
  report.close();

  // The report is complete; say on the error stream which of its levels are not
  // to be trusted, so that such a run is not taken for a clean one.
  int unsettled = 0;
  int non_finite = 0;
  for (std::int32_t i = 1; i <= kl; ++i) {
    const double level = arrays.diag[i - 1];
    if (arrays.unconverged[i - 1]) {
      ++unsettled;
      warnings << "wexla-2: warning: eigenvalue " << i << " of " << kl << " (" << general_number(level)
               << " cm-1, level line " << i << " of " << files.report
               << ") did not converge in 30 QL iterations; the line holds the value where the iteration stopped\n";
    } else if (!std::isfinite(level)) {
      ++non_finite;
      warnings << "wexla-2: warning: eigenvalue " << i << " of " << kl << " is " << general_number(level)
               << " (level line " << i << " of " << files.report << ")\n";
    }
  }
  if (unsettled + non_finite > 0) {
    warnings << "wexla-2: warning: " << unsettled + non_finite << " of " << kl
             << " level lines are not to be trusted (" << unsettled << " not converged, " << non_finite
             << " not finite)" << (non_finite > 0 ? "; " + files.coefficients + " may hold non-numbers" : std::string())
             << "\n";
  }
  warnings.flush();
  return 0;
}

}  // namespace wexla
