/*
 * Turns report lines into numbered levels below emax, with residual bounds, copies, relative
 * weights and symmetry labels. Each line first gets its bound, then the copy rules group the
 * converged values, and the groups' weights are scaled by the largest one below emax. Symmetry is
 * classified level by level, and a last pass over neighbours may overrule it, so that pass must
 * come after the list is complete.
 */
#include "wexla-levels/level_table.h"

#include <cmath>
#include <limits>

#include "levels/copy_rule.h"

namespace wexla {
namespace {

constexpr double kEps = std::numeric_limits<double>::epsilon();

}  // namespace

Thresholds default_thresholds(double norm_cm1) {
  Thresholds t;
  t.bound_max = std::sqrt(kEps) * norm_cm1;
  t.merge_tol = 4096.0 * kEps * norm_cm1;
  return t;
}

// A weight of 0 has no logarithm and is taken as minus infinity, which falls to B2. With the
// default limits a relative weight of 0.0025 gives r = -2.6, between -3.5 and -2.5, hence mixed.
Symmetry classify_symmetry(double weight, const Thresholds& t) {
  const double r = weight > 0.0 ? std::log10(weight) : -std::numeric_limits<double>::infinity();
  if (r >= t.a1_min) return Symmetry::a1;
  if (r <= t.b2_max) return Symmetry::b2;
  return Symmetry::mixed;
}

const char* symmetry_name(Symmetry s) {
  switch (s) {
    case Symmetry::a1: return "A1";
    case Symmetry::b2: return "B2";
    case Symmetry::mixed: break;
  }
  return "mixed";
}

LevelTable build_level_table(const Report& report, double beta_kl, double norm_cm1, const Thresholds& t) {
  LevelTable table;
  table.thresholds = t;
  table.kl = report.kl;
  table.beta_kl = beta_kl;
  table.norm = norm_cm1;

  const std::size_t n = report.lines.size();
  std::vector<levels::Value> values(n);
  const levels::Rules rules{t.bound_max, t.merge_tol};
  for (std::size_t i = 0; i < n; ++i) {
    const ReportLine& r = report.lines[i];
    values[i] = {r.energy, std::fabs(beta_kl) * std::fabs(r.z2) * kAutocm};
    if (!std::isnan(r.energy) && !levels::converged(values[i], rules) && r.energy < t.emax) {
      table.unconverged.push_back({r.index, r.energy, values[i].bound});
    }
  }
  const levels::Merged merged = levels::merge_copies(values, rules);

  // Each level's weight: the largest |z3| of its copies.
  std::vector<double> weight(merged.levels.size());
  for (std::size_t l = 0; l < merged.levels.size(); ++l) {
    weight[l] = std::fabs(report.lines[static_cast<std::size_t>(merged.levels[l].representative)].z3);
  }
  // Lines that belong to no level carry a negative index and must not reach the weight array.
  for (std::size_t i = 0; i < n; ++i) {
    if (merged.level_of[i] < 0) continue;
    double& w = weight[static_cast<std::size_t>(merged.level_of[i])];
    w = std::fmax(w, std::fabs(report.lines[i].z3));
  }

  double scale = 0.0;
  for (std::size_t l = 0; l < merged.levels.size(); ++l) {
    // Levels at or above emax are kept out of the scale, so the listed weights stay within 0..1.
    if (merged.levels[l].energy < t.emax) scale = std::fmax(scale, weight[l]);
  }
  table.weight_scale = scale;
  for (std::size_t l = 0; l < merged.levels.size(); ++l) {
    const levels::Level& g = merged.levels[l];
    if (!(g.energy < t.emax)) break;
    Level lv;
    lv.number = static_cast<int>(table.levels.size()) + 1;
    lv.energy = g.energy;
    lv.above_lowest = g.energy - merged.levels.front().energy;
    lv.bound = g.bound;
    lv.copies = g.copies;
    lv.line = report.lines[static_cast<std::size_t>(g.representative)].index;
    lv.weight = scale > 0.0 ? weight[l] / scale : 0.0;
    lv.symmetry = classify_symmetry(lv.weight, t);
    table.levels.push_back(lv);
  }
  // Near-coincident pairs, taken from below; a level belongs to one pair at most.
  auto& lv = table.levels;
  for (std::size_t i = 0; i + 1 < lv.size(); ++i) {
    Level& lo = lv[i];
    Level& hi = lv[i + 1];
    if (!(hi.energy - lo.energy <= t.pair_gap)) continue;
    lo.partner = hi.number;
    hi.partner = lo.number;
    // Two B2 levels keep their labels but still name each other as partners. On equal weights the
    // lower level becomes A1.
    if (lo.symmetry != Symmetry::b2 || hi.symmetry != Symmetry::b2) {
      const bool lower_is_a1 = lo.weight >= hi.weight;
      lo.symmetry = lower_is_a1 ? Symmetry::a1 : Symmetry::b2;
      hi.symmetry = lower_is_a1 ? Symmetry::b2 : Symmetry::a1;
    }
    // Steps past the partner so it cannot pair again: levels at 100.0, 100.6 and 101.2 with a gap
    // of 1 pair the first two and leave the third alone.
    ++i;
  }
  return table;
}

}  // namespace wexla
