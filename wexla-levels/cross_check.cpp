#include "wexla-levels/cross_check.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "common/fatal.h"
#include "common/format.h"
#include "wexla-levels/level_table.h"

namespace wexla {
namespace {

constexpr double kEps = std::numeric_limits<double>::epsilon();

std::string cm1(double x) { return short_fixed(x, 9); }

}  // namespace

void check_same_run(const Report& report, const SturmMatrix& matrix, double emax, const std::string& coefficients) {
  const int kl = report.kl;
  const double norm = matrix.norm() * kAutocm;
  // The last term is one unit of the report's 12th decimal: a level line cannot
  // be nearer than its rounding (subnormal or tiny coefficients print as 0).
  const auto tolerance = [&](double e) { return 1e-6 * std::fabs(e) + 1e4 * kEps * norm + 1e-12; };
  const auto compare = [&](int i, double expected) {
    const ReportLine& r = report.lines[i - 1];
    if (std::isnan(r.energy)) return;
    if (!(std::fabs(r.energy - expected) <= tolerance(expected))) {
      io_error(report.name, "line " + std::to_string(Report::file_line(i)) + ": level " + std::to_string(i) + " at " +
                                cm1(r.energy) + " cm-1, but eigenvalue " + std::to_string(i) +
                                " of the tridiagonal matrix of " + coefficients + " (kl = " + std::to_string(kl) +
                                ") is " + cm1(expected) +
                                " cm-1: the report and the coefficient file are not from the same run");
    }
  };

  // Every line below emax. The clusters reach a little above emax so that a line
  // just below it always finds its own.
  const double reach = (emax + 1e-3 * std::fabs(emax) + tolerance(emax)) / kAutocm;
  const double tol = 1e-3 * 1e4 * kEps * matrix.norm();
  std::vector<SturmMatrix::Cluster> clusters;
  matrix.eigenvalues_below(kl, reach, tol, clusters);
  for (int i = 1; i <= kl; ++i) {
    const double e = report.lines[i - 1].energy;
    if (std::isnan(e)) continue;
    if (!(e < emax)) break;
    const auto c = std::upper_bound(clusters.begin(), clusters.end(), i,
                                    [](int idx, const SturmMatrix::Cluster& cl) { return idx < cl.first; });
    if (c == clusters.begin() || i >= (c - 1)->first + (c - 1)->multiplicity) {
      // Index i lies above `reach`: eigenvalue i is far above the reported energy.
      compare(i, matrix.eigenvalue(kl, i) * kAutocm);
    } else {
      compare(i, (c - 1)->value * kAutocm);
    }
  }
  // A spread over the whole spectrum.
  std::vector<int> spread = {1, 2, 3, kl};
  for (int j = 1; j <= 7; ++j) spread.push_back(static_cast<int>((static_cast<long long>(kl) * j + 7) / 8));
  for (const int i : spread) {
    if (i >= 1 && i <= kl) compare(i, matrix.eigenvalue(kl, i) * kAutocm);
  }
}

}  // namespace wexla
