/*
 * Merges converged values that lie close together into levels listed in ascending energy. Values
 * are taken from the smallest bound up, so the one that opens a group represents it and later ones
 * only raise its count. Ids given at creation then link each value to its level's final position.
 */
#include "levels/copy_rule.h"

#include <algorithm>
#include <cmath>

namespace wexla::levels {
namespace {

struct Group {
  double energy;       // representative's value
  double bound;        // representative's bound
  int representative;  // its index
  int copies;
  // Stays valid when a later insertion shifts the group's index.
  int id;  // order of creation
};

}  // namespace

// A NaN bound fails the comparison too, so no NaN reaches the sort or the search, whose orderings
// it would break.
bool converged(const Value& v, const Rules& rules) { return !std::isnan(v.value) && v.bound <= rules.bound_max; }

Merged merge_copies(std::span<const Value> values, const Rules& rules) {
  const std::size_t n = values.size();
  std::vector<std::size_t> order;
  order.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    if (converged(values[i], rules)) order.push_back(i);
  }
  // Best converged first; stable, so equal bounds keep the input order.
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return values[a].bound < values[b].bound; });

  std::vector<Group> groups;  // kept in ascending energy
  groups.reserve(order.size());
  std::vector<int> group_of(n, -1);  // id of each value's group
  for (const std::size_t i : order) {
    const Value& v = values[i];
    const auto above =
        std::lower_bound(groups.begin(), groups.end(), v.value, [](const Group& g, double e) { return g.energy < e; });
    Group* best = nullptr;
    double best_gap = 0.0;
    // Only the groups on either side of the value are candidates; groups.end() stands for a
    // missing neighbour.
    for (auto g : {above, above == groups.begin() ? groups.end() : above - 1}) {
      if (g == groups.end()) continue;
      const double gap = std::fabs(v.value - g->energy);
      // With merge_tol 1e-4 and tiny bounds, 100.00005 joins a group at 100.0, but 100.01 opens
      // its own.
      if (gap <= rules.merge_tol + v.bound + g->bound && (best == nullptr || gap < best_gap)) {
        best = &*g;
        best_gap = gap;
      }
    }
    if (best != nullptr) {
      ++best->copies;
      group_of[i] = best->id;
    } else {
      const int id = static_cast<int>(groups.size());
      // Inserting at the lower bound keeps the energies sorted for the next search.
      groups.insert(above, Group{v.value, v.bound, static_cast<int>(i), 1, id});
      group_of[i] = id;
    }
  }

  Merged merged;
  merged.levels.reserve(groups.size());
  std::vector<int> position(groups.size());
  for (const Group& g : groups) {
    position[static_cast<std::size_t>(g.id)] = static_cast<int>(merged.levels.size());
    merged.levels.push_back({g.energy, g.bound, g.representative, g.copies});
  }
  // Unconverged values keep -1.
  merged.level_of.assign(n, -1);
  for (std::size_t i = 0; i < n; ++i) {
    if (group_of[i] >= 0) merged.level_of[i] = position[static_cast<std::size_t>(group_of[i])];
  }
  return merged;
}

}  // namespace wexla::levels
