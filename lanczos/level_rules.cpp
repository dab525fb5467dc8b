// The adapter to the shared level rules: Sturm bisection (SturmMatrix of
// tridiagonal/) and the copy rule of levels/. Nothing else in the solver
// includes their headers.
#include "lanczos/level_rules.h"

#include <cassert>
#include <cmath>
#include <limits>

#include "levels/copy_rule.h"
#include "tridiagonal/sturm.h"

namespace wexla::lanczos {

namespace {

// T_k alone (beta(k) = 0) in the table program's form.
SturmMatrix sturm_of(std::span<const double> alpha, std::span<const double> beta, int k) {
  assert(k >= 1 && alpha.size() >= static_cast<std::size_t>(k) && beta.size() + 1 >= static_cast<std::size_t>(k));
  return SturmMatrix(alpha.first(static_cast<std::size_t>(k)), beta.first(static_cast<std::size_t>(k - 1)));
}

}  // namespace

double tridiagonal_norm(std::span<const double> alpha, std::span<const double> beta, int k) {
  double a = 0.0, b = 0.0;
  for (int i = 0; i < k; ++i) a = std::fmax(a, std::fabs(alpha[static_cast<std::size_t>(i)]));
  for (int i = 0; i + 1 < k; ++i) b = std::fmax(b, std::fabs(beta[static_cast<std::size_t>(i)]));
  return a + 2.0 * b;
}

LevelRules rules_for(const LevelRules& fixed, double norm) {
  const double rounding = std::numeric_limits<double>::epsilon() * norm;
  return {std::fmax(fixed.bound_max, kBoundRounding * rounding), std::fmax(fixed.merge_tol, kMergeRounding * rounding),
          fixed.rule_scale};
}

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
  // The rule decides on the scaled values: the distances between copies are
  // taken between them.
  const double scale = rules.rule_scale;
  std::vector<levels::Value> scaled(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) scaled[i] = {values[i].value * scale, values[i].bound * scale};
  const levels::Rules scaled_rules{rules.bound_max * scale, rules.merge_tol * scale};
  // Every level: rule (a) may need one above the limit.
  const levels::Merged merged = levels::merge_copies(scaled, scaled_rules);

  LevelCheck check;
  std::vector<double> all;  // every level's energy, ascending
  all.reserve(merged.levels.size());
  for (const levels::Level& lv : merged.levels) {
    const RitzValue& rep = values[static_cast<std::size_t>(lv.representative)];
    all.push_back(rep.value);
    if (rep.value < limit) check.levels.push_back({rep.value, rep.bound, lv.copies, lv.representative});
  }
  for (std::size_t i = 0; i < values.size(); ++i) {
    const RitzValue& v = values[i];
    if (levels::converged(scaled[i], scaled_rules) || !(v.value - v.bound < limit)) continue;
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

}  // namespace wexla::lanczos
