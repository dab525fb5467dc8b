#include "assignment/tests/label_checks.h"

#include <algorithm>
#include <array>
#include <map>

namespace wexla::assignment {
namespace {

std::string text(const Quanta& q) {
  return std::to_string(q.v1) + " " + std::to_string(q.v2) + " " + std::to_string(q.v3);
}

}  // namespace

std::vector<std::string> physics_faults(const std::vector<Labelled>& levels, Exchange exchange) {
  std::vector<std::string> faults;
  std::map<std::array<int, 3>, double> at;
  for (const Labelled& l : levels) {
    const std::string where = text(l.label) + " at " + std::to_string(l.above_cm1);
    // Parity: v3 odd exactly on B2.
    if (exchange == Exchange::blocks && (l.label.v3 % 2 == 1) != l.odd) faults.push_back("parity: " + where);
    // Each label once.
    if (!at.emplace(std::array<int, 3>{l.label.v1, l.label.v2, l.label.v3}, l.above_cm1).second)
      faults.push_back("twice: " + where);
    // Near its zero-order energy.
    const double d = l.above_cm1 - l.e0_above_cm1;
    if (d < kBelowZeroOrderCm1 || d > kAboveZeroOrderCm1)
      faults.push_back("zero-order: " + where + ", E - E0 = " + std::to_string(d));
  }
  // Closure: the lower neighbours are labels of lower levels.
  const int step = exchange == Exchange::blocks ? 2 : 1;
  for (const auto& [v, e] : at) {
    const std::array<int, 3> lower[3] = {{v[0] - 1, v[1], v[2]}, {v[0], v[1] - 1, v[2]}, {v[0], v[1], v[2] - step}};
    for (const auto& n : lower) {
      if (n[0] < 0 || n[1] < 0 || n[2] < 0) continue;
      const auto it = at.find(n);
      if (it == at.end() || it->second >= e)
        faults.push_back("closure: " + text({v[0], v[1], v[2]}) + " without " + text({n[0], n[1], n[2]}) + " below");
    }
  }
  // Spacings along each progression (one quantum number stepping by 1, the
  // others fixed, consecutive members only): positive, and neighbouring
  // spacings within kSpacingRatio.
  for (int mode = 0; mode < 3; ++mode) {
    for (const auto& [v, e] : at) {
      std::vector<double> ladder = {e};
      std::array<int, 3> next = v;
      if (v[mode] > 0 &&
          at.count({mode == 0 ? v[0] - 1 : v[0], mode == 1 ? v[1] - 1 : v[1], mode == 2 ? v[2] - 1 : v[2]}))
        continue;  // not the start of a run
      for (++next[mode]; at.count(next); ++next[mode]) ladder.push_back(at.at(next));
      for (std::size_t k = 1; k < ladder.size(); ++k) {
        const double s = ladder[k] - ladder[k - 1];
        if (s <= 0) faults.push_back("spacing not positive from " + text({v[0], v[1], v[2]}));
        if (k + 1 < ladder.size()) {
          const double t = ladder[k + 1] - ladder[k];
          if (s > 0 && t > 0 && std::max(s / t, t / s) > kSpacingRatio)
            faults.push_back("spacings " + std::to_string(s) + ", " + std::to_string(t) + " from " +
                             text({v[0], v[1], v[2]}) + " mode " + std::to_string(mode + 1));
        }
      }
    }
  }
  return faults;
}

}  // namespace wexla::assignment
