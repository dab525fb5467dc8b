/*
 * Turns the parsed report into a table of distinct levels. build_level_table gives each line an
 * error bound, keeps the converged values, merges their copies best first into groups sorted by
 * energy, then numbers, weighs and labels the groups below emax. The labels come from
 * classify_symmetry, and a last pass links close neighbours as pairs and may relabel them. The
 * order matters: weights are relative to the largest one listed, so no label can be given before
 * merging has ended.
 */
#include "wexla-levels/levels.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace wexla {
namespace {

constexpr double kEps = std::numeric_limits<double>::epsilon();

struct Group {
  double energy;  // representative's value
  double bound;   // representative's bound
  int line;       // representative's report index
  int copies;
  double weight;  // largest |z3| of the members
};

}  // namespace

Thresholds default_thresholds(double norm_cm1) {
  Thresholds t;
  // With a norm of 1e5 cm-1, bound_max is about 1.5e-3 cm-1 and merge_tol about 9.1e-8 cm-1.
  t.bound_max = std::sqrt(kEps) * norm_cm1;
  t.merge_tol = 4096.0 * kEps * norm_cm1;
  return t;
}

Symmetry classify_symmetry(double weight, const Thresholds& t) {
  // A weight of zero has no logarithm and counts as minus infinity, which falls to B2. With limits
  // of -2.5 and -3.5, a weight of 1e-3 gives -3 and is mixed.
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
  std::vector<double> bound(n);
  std::vector<std::size_t> order;
  order.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const ReportLine& r = report.lines[i];
    bound[i] = std::fabs(beta_kl) * std::fabs(r.z2) * kAutocm;
    if (std::isnan(r.energy)) continue;
    // A NaN bound fails this test, so the sort below never has to compare NaN.
    if (bound[i] <= t.bound_max) {
      order.push_back(i);
    } else if (r.energy < t.emax) {
      table.unconverged.push_back({r.index, r.energy, bound[i]});
    }
  }
  // Best converged first; stable, so equal bounds keep the report's order.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return bound[a] < bound[b]; });

  std::vector<Group> groups;  // kept in ascending energy
  groups.reserve(order.size());
  for (const std::size_t i : order) {
    const ReportLine& r = report.lines[i];
    const auto above = std::lower_bound(groups.begin(), groups.end(), r.energy,
                                        [](const Group& g, double e) { return g.energy < e; });
    Group* best = nullptr;
    double best_gap = 0.0;
    // The groups are sorted by energy, so the nearest one is either the first not below this
    // energy or the one before it; end() stands for a missing neighbour.
    for (auto g : {above, above == groups.begin() ? groups.end() : above - 1}) {
      if (g == groups.end()) continue;
      const double gap = std::fabs(r.energy - g->energy);
      if (gap <= t.merge_tol + bound[i] + g->bound && (best == nullptr || gap < best_gap)) {
        best = &*g;
        best_gap = gap;
      }
    }
    if (best != nullptr) {
      ++best->copies;
      best->weight = std::fmax(best->weight, std::fabs(r.z3));
    } else {
      groups.insert(above, Group{r.energy, bound[i], r.index, 1, std::fabs(r.z3)});
    }
  }

  double scale = 0.0;
  for (const Group& g : groups) {
    // Groups at or above emax are left out, so a heavy state that is not listed cannot shift the
    // labels.
    if (g.energy < t.emax) scale = std::fmax(scale, g.weight);
  }
  table.weight_scale = scale;
  for (const Group& g : groups) {
    if (!(g.energy < t.emax)) break;
    Level lv;
    lv.number = static_cast<int>(table.levels.size()) + 1;
    lv.energy = g.energy;
    lv.above_lowest = g.energy - groups.front().energy;
    lv.bound = g.bound;
    lv.copies = g.copies;
    lv.line = g.line;
    lv.weight = scale > 0.0 ? g.weight / scale : 0.0;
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
    if (lo.symmetry != Symmetry::b2 || hi.symmetry != Symmetry::b2) {
      const bool lower_is_a1 = lo.weight >= hi.weight;
      lo.symmetry = lower_is_a1 ? Symmetry::a1 : Symmetry::b2;
      hi.symmetry = lower_is_a1 ? Symmetry::b2 : Symmetry::a1;
    }
    // Skips the partner: with levels 4, 5 and 6 spaced 0.4 apart and a gap limit of 1, 4 pairs
    // with 5, and 6 is free to pair with 7.
    ++i;
  }
  return table;
}

}  // namespace wexla
