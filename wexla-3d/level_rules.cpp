// The adapter to the shared level rules: Sturm bisection (SturmMatrix of
// tridiagonal/) and the copy-merging rule of the table program
// (build_level_table). Nothing else in the solver includes their headers.
#include "wexla-3d/level_rules.h"

#include <cassert>
#include <cmath>
#include <limits>

#include "potential/bdata.h"
#include "report/reader.h"
#include "tridiagonal/sturm.h"
#include "wexla-levels/levels.h"

namespace wexla {

namespace {

// T_k alone (beta(k) = 0) in the table program's form.
SturmMatrix sturm_of(std::span<const double> alpha, std::span<const double> beta, int k) {
  assert(k >= 1 && alpha.size() >= static_cast<std::size_t>(k) && beta.size() + 1 >= static_cast<std::size_t>(k));
  return SturmMatrix(alpha.first(static_cast<std::size_t>(k)), beta.first(static_cast<std::size_t>(k - 1)));
}

}  // namespace

double lowest_ritz_value(std::span<const double> alpha, std::span<const double> beta, int k) {
  return sturm_of(alpha, beta, k).eigenvalue(k, 1);
}

void ritz_values_below(std::span<const double> alpha, std::span<const double> beta, int k, double top,
                       std::vector<double>& values) {
  values.clear();
  const SturmMatrix sturm = sturm_of(alpha, beta, k);
  std::vector<SturmMatrix::Cluster> clusters;
  sturm.eigenvalues_below(k, top, 0.0, clusters);
  for (const SturmMatrix::Cluster& c : clusters) {
    for (int j = 0; j < c.multiplicity; ++j) values.push_back(c.value);
  }
}

LevelCheck find_levels(std::span<const RitzValue> values, double limit, const LevelRules& rules) {
  // The table program's rule works in cm-1 on report lines: the bound is
  // |beta| |z2| cm-1 per hartree, so beta = 1 and z2 = the bound in hartree.
  Report report;
  report.kl = static_cast<int>(values.size());
  report.lines.reserve(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    ReportLine line;
    line.index = static_cast<int>(i) + 1;
    line.energy = values[i].value * kAutocm;
    line.z2 = values[i].bound;
    report.lines.push_back(line);
  }
  Thresholds t;
  t.emax = std::numeric_limits<double>::infinity();  // every level: rule (a) may need one above the limit
  t.bound_max = rules.bound_max * kAutocm;
  t.merge_tol = rules.merge_tol * kAutocm;
  const LevelTable table = build_level_table(report, 1.0, 0.0, t);

  LevelCheck check;
  std::vector<double> all;  // every level's energy, hartree, ascending
  all.reserve(table.levels.size());
  for (const Level& lv : table.levels) {
    const RitzValue& rep = values[static_cast<std::size_t>(lv.line - 1)];
    all.push_back(rep.value);
    if (rep.value < limit) check.levels.push_back({rep.value, rep.bound, lv.copies, lv.line - 1});
  }
  for (const RitzValue& v : values) {
    if (v.bound * kAutocm <= t.bound_max || !(v.value - v.bound < limit)) continue;  // as the table decides
    ++check.unconverged;
    bool explained = false;
    for (const double e : all) {
      if (std::fabs(v.value - e) <= v.bound + rules.merge_tol) {
        explained = true;
        break;
      }
    }
    if (!explained) ++check.unexplained;
  }
  return check;
}

}  // namespace wexla
