#include "wexla-2/run.h"

#include <cmath>
#include <istream>
#include <optional>
#include <ostream>
#include <span>
#include <string>

#include "coefficients/reader.h"
#include "common/col_major.h"
#include "common/fatal.h"
#include "common/format.h"
#include "common/output_file.h"
#include "report/writer.h"
#include "tridiagonal/sturm.h"
#include "wexla-2/load_coefficients.h"
#include "wexla-2/prompt.h"
#include "wexla-2/ql_check.h"
#include "wexla-2/read_kl.h"
#include "wexla-2/report_file.h"
#include "wexla-2/rst1nx.h"
#include "wexla-2/tiny_matrix.h"

namespace wexla {

namespace {

// Steps 3 (the records) to 6 of run.h, after report line 1.
int solve_and_report(SpectrumArrays& arrays, std::int32_t kl, std::ostream& warnings, QlProgress* progress,
                     const SpectrumFiles& files, CoefficientReader& coefficients, ReportFile& report) {
  const ColMajorView<double> z(std::span<double>(arrays.z), kSpectrumCapacity);
  load_coefficients(coefficients, kl, arrays.diag, arrays.subdiag, z, arrays.record_of);
  const std::size_t n = kl > 0 ? static_cast<std::size_t>(kl) : 0;
  // T_kl as loaded, for the check of the values QL gives up on (the eigen step
  // destroys diag and subdiag); beta(kl) couples to no row and is left out.
  const std::optional<SturmMatrix> matrix =
      n > 0 ? std::optional<SturmMatrix>(std::in_place, std::span<const double>(arrays.diag).first(n),
                                         std::span<const double>(arrays.subdiag).subspan(1, n - 1))
            : std::nullopt;

  const QlWatch watch{arrays.unconverged, progress};
  const int matz = 1;
  const int nadd = 1;
  // A matrix of tiny entries is diagonalised scaled up by an exact power of two
  // (the factor is 1 for every sound run) and its eigenvalues scaled back.
  const int scale = scale_up_tiny(kl, arrays.diag, arrays.subdiag);
  const std::int32_t ierr = rst1nx(kSpectrumCapacity, kl, arrays.diag, arrays.subdiag, matz, nadd, z, watch);
  scale_down(kl, arrays.diag, scale);
  report.line(completion_line(kl, ierr));
  const std::string unconverged =
      matrix ? unconverged_summary(*matrix, std::span<const double>(arrays.diag).first(n),
                                   std::span<const bool>(arrays.unconverged).first(n), files.report)
             : std::string();

  for (std::int32_t i = 1; i <= kl; ++i) arrays.diag[i - 1] = arrays.diag[i - 1] * kAutocm;
  const ColMajorView<const double> zc(std::span<const double>(arrays.z), kSpectrumCapacity);
  const FieldOverflow overflow = write_levels(report, kl, arrays.diag, zc);
  report.close();
  const std::string overflow_summary_line = overflow_summary(overflow, kl, files.report);

  // The report is complete; say on the error stream which of its lines are not
  // what they seem, so that such a run is not taken for a clean one.
  const std::string non_finite =
      non_finite_summary(std::span<const double>(arrays.diag).first(n), files.report, files.coefficients);
  for (const std::string* line : {&unconverged, &non_finite, &overflow_summary_line}) {
    if (!line->empty()) warnings << *line << '\n';
  }
  warnings.flush();
  return 0;
}

}  // namespace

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
  // From here a run that stops (too few records, a damaged ck.dat) leaves the
  // report as far as it got, line 1, which is the report of such a run: it is
  // moved into place as written. A report that cannot be written is abandoned,
  // and a signal leaves the earlier one.
  try {
    return solve_and_report(arrays, kl, warnings, progress, files, coefficients, report);
  } catch (const Fatal&) {
    report.close();
    throw;
  }
}

}  // namespace wexla
