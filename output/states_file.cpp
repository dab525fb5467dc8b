/*
 * Orders levels by energy with fixed tie-breaks, numbers them from 1 in that order and prints one
 * line each. The writer and the id lookup share states_order, so an id from state_ids matches the
 * written line for the same levels.
 */
#include "output/states_file.h"

#include <algorithm>
#include <numeric>
#include <tuple>
#include <vector>

#include "output/format_string.h"

namespace wexla::output {

std::string state_line(std::int64_t id, const StateLevel& s) {
  // Spin weight times 2J + 1: weight 3 at J = 2 gives 15. A weight of zero or less prints "?".
  const std::string degeneracy = s.spin_weight > 0 ? std::to_string(s.spin_weight * (2 * s.j + 1)) : "?";
  return format("%12lld %12.6f %6s %7d %1s %-3s%4d%4d%4d%4d%4d %12.6f", static_cast<long long>(id), s.above_ground_cm1,
                degeneracy.c_str(), s.j, s.parity > 0 ? "+" : "-", s.symmetry.c_str(), s.v1, s.v2, s.v3, s.ka, s.kc,
                s.uncertainty_cm1);
}

std::vector<std::size_t> states_order(std::span<const StateLevel> levels) {
  std::vector<std::size_t> order(levels.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  // + before -: the parity's key is its negative.
  const auto key = [&](std::size_t i) {
    const StateLevel& s = levels[i];
    return std::make_tuple(s.above_ground_cm1, s.j, -s.parity, s.ka, s.kc);
  };
  // Stable, so levels with equal keys keep their input order and the numbering is repeatable.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return key(a) < key(b); });
  return order;
}

void write_states(std::span<const StateLevel> levels, LineSink& out) {
  std::int64_t id = 0;
  for (const std::size_t i : states_order(levels)) out.line(state_line(++id, levels[i]));
}

std::vector<std::int64_t> state_ids(std::span<const StateLevel> levels) {
  std::vector<std::int64_t> ids(levels.size());
  std::int64_t id = 0;
  // Stored by input position: order {2, 0, 1} gives ids {2, 3, 1}.
  for (const std::size_t i : states_order(levels)) ids[i] = ++id;
  return ids;
}

}  // namespace wexla::output
