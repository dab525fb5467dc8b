/*
 * Turns the levels of one (J, parity) block into labelled levels and tests the labels afterwards.
 * The constructor solves the J = 0 bend states once, and label uses them as the reference for each
 * J >= 1, assigning parents by weight within each exchange class before assign_pairs hands out
 * (Ka, Kc) by energy. check_labels compares levels across parities, so it needs both blocks of a J
 * in one span, already labelled. It only adds reason bits, which count_marks then tallies, so the
 * count belongs last.
 */
#include "assignment/rotational_labels.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <limits>
#include <numeric>
#include <utility>

#include "assignment/bend_frame.h"
#include "potential/constants.h"
#include "rovib/exchange.h"

namespace wexla::assignment {
namespace {

// The labelling view of a rotational basis (rotation.h).
RotationalBlock block_of(const rovib::RotationalBasis& b) {
  // The t and v of each block are spans, so the result does not own that data and is valid only
  // while the storage behind it lives.
  RotationalBlock out;
  out.j = b.J();
  out.kmin = b.kmin();
  out.r1 = {b.r1(), b.t1(), b.g1()};
  out.r2 = {b.r2(), b.t2(), b.g2()};
  for (int k = b.kmin(); k <= b.J(); ++k) out.blocks.push_back({k, b.n(), b.angular().t(k), b.v(k)});
  return out;
}

// The pairs (Ka, Kc) of J and parity in the exchange class (0: all), in
// ascending Ka - Kc.
std::vector<std::pair<int, int>> class_pairs(int j, int parity, int v3, int exchange) {
  // For J = 2, parity +1 and v3 = 0, the pairs (0,2), (1,2), (2,0) split into (0,2), (2,0) for
  // exchange +1 and (1,2) for -1; an odd v3 swaps the two classes. The list can be empty: J = 1
  // with parity +1 has only (1,0), which no even v3 can offer to class +1.
  std::vector<std::pair<int, int>> out;
  for (const auto& [ka, kc] : rotational_pairs(j, parity))
    if (exchange == 0 || exchange_character({0, 0, v3}, ka, kc) == exchange) out.push_back({ka, kc});
  return out;
}

struct WindowProduct {
  int s = 0, b = 0;
  double e0 = 0;
};

}  // namespace

// The J = 0 block must be a single angular block on the same n points as the run, since its bend
// states serve all later calls. An empty list of J falls back to 0, because the maximum of an
// empty range cannot be dereferenced.
RotationalLabeller::RotationalLabeller(const StretchSet& stretch, const RotationalBlock& j0,
                                       const RotationalRunSetup& setup)
    : stretch_(stretch), setup_(setup),
      bases_(setup.n, setup.js.empty() ? 0 : *std::max_element(setup.js.begin(), setup.js.end())),
      js_(setup.js.begin(), setup.js.end()) {
  // js_ already holds its own copy of the list, so it is the one place where J is looked up from
  // here on.
  setup_.js = {};
  // One rule per entry of js_, in the same order; rule() depends on this match of positions.
  for (const int j : js_) rules_.push_back(gauss_legendre(rovib::ExchangeOperator::quadrature_points(j, setup.n)));
  assert(j0.j == 0 && j0.blocks.size() == 1 && j0.blocks[0].nx == setup.n);
  const int n1 = j0.r1.size(), n2 = j0.r2.size();
  assert(stretch.points == n1 * n2);
  std::vector<double> gsum(static_cast<std::size_t>(n1) * n2);
  for (int i = 0; i < n1; ++i)
    for (int j = 0; j < n2; ++j) gsum[static_cast<std::size_t>(i) * n2 + j] = j0.r1.g[i] + j0.r2.g[j];
  bend0_ = bend_states(stretch, {setup.n, j0.blocks[0].t, j0.blocks[0].v, gsum});
}

// J must be one of the values given to the constructor; the assert is the only check.
const QuadratureRule& RotationalLabeller::rule(int J) const {
  const auto it = std::find(js_.begin(), js_.end(), J);
  assert(it != js_.end());
  return rules_[static_cast<std::size_t>(it - js_.begin())];
}

// The result follows the order of the classified levels, with source giving the index into
// `levels`. The basis must have the n of the setup and, when exchange symmetry is on, a J from its
// list.
std::vector<LabelledLevel> RotationalLabeller::label(const rovib::RotationalBasis& basis,
                                                     std::span<const BlockLevel> levels,
                                                     lanczos::BlockOperator& hamiltonian,
                                                     parallel::ThreadTeam& team) const {
  const int J = basis.J(), parity = basis.parity(), n = basis.n();
  assert(n == setup_.n);
  // 1. The exchange classes.
  std::vector<ClassifiedLevel> classified;
  if (setup_.exchange_symmetry) {
    rovib::ExchangeOperator exchange(basis, bases_, rule(J));
    const ExchangeSettings settings{1e-10, kExchangeClusterCm1 / kAutocm, kTreatedResidualCm1 / kAutocm};
    classified = classify_exchange(levels, exchange, hamiltonian, team, settings);
  } else {
    for (std::size_t l = 0; l < levels.size(); ++l) {
      // The vector is left empty on purpose: below, an empty one means that the input level's own
      // vector is used.
      ClassifiedLevel c;
      c.source = static_cast<int>(l);
      c.energy = levels[l].energy;
      c.bound = levels[l].bound;
      classified.push_back(std::move(c));
    }
  }
  const int nl = static_cast<int>(classified.size());
  // These are views into either `classified` or the caller's levels, so `classified` must not be
  // changed until the weights are done; its vectors are moved out only when the output is built.
  std::vector<std::span<const double>> vectors(nl);
  for (int l = 0; l < nl; ++l)
    vectors[l] = classified[l].vector.empty() ? levels[classified[l].source].vector
                                              : std::span<const double>(classified[l].vector);
  // The classes, where every level of the block has one; a block with a
  // level the exchange does not decide (a basis far from closed under it) is
  // labelled as without exchange symmetry, each level's class then its
  // label's.
  bool decided = setup_.exchange_symmetry;
  for (int l = 0; l < nl && decided; ++l) decided = std::abs(classified[l].exchange) >= kExchangeMin;
  // Class 0 stands for "no class" and makes class_pairs return all the pairs of the parity.
  std::vector<int> cls(nl, 0);
  if (decided)
    for (int l = 0; l < nl; ++l) cls[l] = classified[l].sign();

  std::vector<RotationalLabel> labels(nl);
  const RotationalBlock block = block_of(basis);
  if (J == 0) {
    // 2. J = 0: the J = 0 rule.
    std::vector<FullGridLevel> full(nl);
    // This path sets Ka and Kc as well as the parent, which is why assign_pairs is skipped for J =
    // 0 further down.
    for (int l = 0; l < nl; ++l) full[l] = {classified[l].energy, vectors[l]};
    labels = assign_rotational_labels(block, stretch_, full, setup_.reference, setup_.limit);
  } else {
    // 2. J >= 1: the weights in the bend frame, each class on its own.
    const std::vector<int> classes = decided ? std::vector<int>{1, -1} : std::vector<int>{0};
    // Levels per class, to be compared with the places per class: a surplus of places in one class
    // cannot serve the other.
    std::vector<int> wanted(classes.size(), 0);
    for (int l = 0; l < nl; ++l)
      for (std::size_t c = 0; c < classes.size(); ++c)
        if (cls[l] == classes[c]) ++wanted[c];
    // The places of a product depend on whether v3 is even: for J = 2 and parity +1, an even v3
    // offers two places to class +1 and one to class -1, an odd v3 the reverse.
    const auto capacity = [&](int v3, int c) {
      return static_cast<int>(class_pairs(J, parity, v3, classes[c]).size());
    };
    std::vector<WindowProduct> all;
    for (int s = 0; s < stretch_.count; ++s) {
      // A negative v1 marks a stretch state without a label, which cannot name a parent. The
      // energies of the others are those of J = 0, with no rotational term added.
      if (stretch_.v1[s] < 0) continue;
      for (int b = 0; b < n; ++b)
        all.push_back({s, b, stretch_.kinetic[s] + bend0_.energy[static_cast<std::size_t>(n) * s + b]});
    }
    const double top = setup_.reference + setup_.limit + kWindowAboveCm1 / kAutocm;
    std::vector<char> in(all.size(), 0);
    std::vector<int> places(classes.size(), 0);
    const auto take = [&](std::size_t i) {
      in[i] = 1;
      for (std::size_t c = 0; c < classes.size(); ++c)
        places[c] += capacity(stretch_.v3[all[i].s], static_cast<int>(c));
    };
    for (std::size_t i = 0; i < all.size(); ++i)
      if (all[i].e0 <= top) take(i);
    std::vector<std::size_t> order(all.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) { return all[x].e0 < all[y].e0; });
    // Widens the window in ascending energy until each class has at least as many places as
    // levels. If class +1 has 5 levels but 4 places, a product offering it two brings 6 and the
    // loop stops, provided the other class is filled too. A product that offers nothing to the
    // short class is still taken on the way. If the products run out first, the excess levels are
    // left to label_by_weights.
    for (std::size_t k = 0; k < order.size(); ++k) {
      bool short_of = false;
      for (std::size_t c = 0; c < classes.size(); ++c) short_of = short_of || places[c] < wanted[c];
      if (!short_of) break;
      if (!in[order[k]]) take(order[k]);
    }
    // Rebuilt from `all` rather than in the order taken, so the window keeps its (s, b) order;
    // ties in the assignment go to the lower index and would otherwise depend on the widening.
    std::vector<WindowProduct> window;
    for (std::size_t i = 0; i < all.size(); ++i)
      if (in[i]) window.push_back(all[i]);
    // slot maps a stretch state to its position among the states in use, -1 for none. The frame
    // computes a full rectangle of states times nb bend ranks, so nb is one more than the highest
    // b in the window, even if some states need fewer.
    std::vector<int> states, slot(stretch_.count, -1);
    int nb = 1;
    for (const WindowProduct& p : window) {
      if (slot[p.s] < 0) {
        slot[p.s] = static_cast<int>(states.size());
        states.push_back(p.s);
      }
      nb = std::max(nb, p.b + 1);
    }
    const int np = static_cast<int>(window.size());
    std::vector<double> w(static_cast<std::size_t>(nl) * np, 0.0);
    if (np > 0) {
      const BendFrame frame(bases_, rule(J), J, basis.kmin(), setup_.frame_factor, bend0_, states, nb);
      std::vector<double> per_state(states.size() * nb), work(frame.work_size());
      for (int l = 0; l < nl; ++l) {
        frame.weights(stretch_, vectors[l], per_state, work);
        // Picks the window's products out of the rectangle: per_state runs over b fastest within a
        // slot, while w is column-major with the level running fastest.
        for (int p = 0; p < np; ++p)
          w[static_cast<std::size_t>(p) * nl + l] =
              per_state[static_cast<std::size_t>(slot[window[p].s]) * nb + window[p].b];
      }
    }
    // Each class has an assignment of its own, so a level can never use up a place of the other
    // class. The same product may appear in both, with a different capacity in each.
    for (std::size_t c = 0; c < classes.size(); ++c) {
      std::vector<int> members, columns;
      for (int l = 0; l < nl; ++l)
        if (cls[l] == classes[c]) members.push_back(l);
      if (members.empty()) continue;
      std::vector<Product> products;
      for (int p = 0; p < np; ++p) {
        const int s = window[p].s, places_c = capacity(stretch_.v3[s], static_cast<int>(c));
        // A product without a pair in this class is dropped, as with even v3 in class +1 for J =
        // 1, parity +1. The remaining products are then no longer numbered like the window, so
        // columns keeps the window index of each.
        if (places_c == 0) continue;
        columns.push_back(p);
        products.push_back(
            {{stretch_.v1[s], window[p].b, stretch_.v3[s]}, window[p].e0, stretch_.population[s], places_c});
      }
      const int ml = static_cast<int>(members.size()), mp = static_cast<int>(columns.size());
      std::vector<double> sub(static_cast<std::size_t>(ml) * mp);
      for (int p = 0; p < mp; ++p)
        for (int i = 0; i < ml; ++i)
          sub[static_cast<std::size_t>(p) * ml + i] = w[static_cast<std::size_t>(columns[p]) * nl + members[i]];
      const std::vector<Label> parents = label_by_weights(sub, ml, products);
      // Only the parent is set here; Ka and Kc stay 0 until assign_pairs has the energies and
      // classes together.
      for (int i = 0; i < ml; ++i) labels[members[i]].parent = parents[i];
    }
  }

  std::vector<LabelledLevel> out(nl);
  for (int l = 0; l < nl; ++l) {
    LabelledLevel& o = out[l];
    o.j = J;
    o.parity = parity;
    o.source = classified[l].source;
    o.energy = classified[l].energy;
    o.bound = classified[l].bound;
    o.vector = std::move(classified[l].vector);
    o.exchange = cls[l];
    o.exchange_value = classified[l].exchange;
    o.label = labels[l];
    // One undecided level puts the whole block in class 0, but only the levels that are themselves
    // below the threshold get the mark.
    if (setup_.exchange_symmetry && std::abs(o.exchange_value) < kExchangeMin)
      o.label.parent.reasons |= kReasonExchange;
  }
  if (J > 0) assign_pairs(out);
  // This must come after assign_pairs: the character needs Ka and Kc, and a nonzero exchange set
  // earlier would make assign_pairs split the parent's levels into classes the wavefunctions did
  // not support.
  if (setup_.exchange_symmetry && !decided)
    for (LabelledLevel& o : out) o.exchange = exchange_character(o.label.parent.quanta(), o.label.ka, o.label.kc);
  return out;
}

// Levels that share parent and exchange draw from one list of pairs, lowest energy first. For J =
// 2, parity +1 and v3 = 0, two levels of class +1 become 2_02 and 2_20, whatever the energy of the
// class -1 level, which takes 2_12. All levels must have the same J and parity, and earlier Ka and
// Kc are overwritten.
void assign_pairs(std::span<LabelledLevel> block) {
  if (block.empty()) return;
  const int J = block.front().j, parity = block.front().parity;
  std::vector<std::size_t> order(block.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return block[a].energy < block[b].energy; });
  struct Taken {
    Quanta parent;
    int exchange = 0, count = 0;
  };
  std::vector<Taken> taken;
  for (const std::size_t l : order) {
    LabelledLevel& level = block[l];
    assert(level.j == J && level.parity == parity);
    const Quanta q = level.label.parent.quanta();
    auto it = std::find_if(taken.begin(), taken.end(),
                           [&](const Taken& t) { return t.parent == q && t.exchange == level.exchange; });
    if (it == taken.end()) {
      taken.push_back({q, level.exchange, 0});
      it = taken.end() - 1;
    }
    const std::vector<std::pair<int, int>> pairs = class_pairs(J, parity, q.v3, level.exchange);
    // The parent has no pair in this level's class, so there is nothing to clamp to: indexing with
    // a rank of -1 would read before the list. The zeros are only a filler, as Ka + Kc must be J
    // or J + 1.
    if (pairs.empty()) {
      level.label.parent.reasons |= kReasonLeftover;
      level.label.ka = level.label.kc = 0;
      continue;
    }
    // Levels beyond the last pair repeat it, and check_labels then finds the label twice and marks
    // them.
    const int rank = std::min(it->count++, static_cast<int>(pairs.size()) - 1);
    level.label.ka = pairs[rank].first;
    level.label.kc = pairs[rank].second;
  }
}

// Levels of several J may be mixed, as the groups keep them apart. `top` is an energy on the same
// scale as the levels; an empty `origins` switches the displaced test off.
void check_labels(std::span<LabelledLevel> levels, std::span<const BandOrigin> origins, double top) {
  const double tolerance = kOrderToleranceCm1 / kAutocm;
  // The groups (J, parent), in the order of their first level.
  std::vector<std::vector<int>> groups;
  // keys[g] describes groups[g], so the two must grow together.
  std::vector<std::pair<int, Quanta>> keys;
  for (std::size_t l = 0; l < levels.size(); ++l) {
    const std::pair<int, Quanta> key{levels[l].j, levels[l].label.parent.quanta()};
    auto it = std::find(keys.begin(), keys.end(), key);
    if (it == keys.end()) {
      keys.push_back(key);
      groups.emplace_back();
      it = keys.end() - 1;
    }
    groups[static_cast<std::size_t>(it - keys.begin())].push_back(static_cast<int>(l));
  }
  const auto mark = [&](int l, Reason r) { levels[l].label.parent.reasons |= r; };
  for (std::size_t g = 0; g < groups.size(); ++g) {
    const int J = keys[g].first;
    const Quanta parent = keys[g].second;
    const std::vector<int>& group = groups[g];
    const auto ka = [&](int l) { return levels[l].label.ka; };
    const auto kc = [&](int l) { return levels[l].label.kc; };
    // Within one J this runs from -J to J and is different for each allowed pair, so it ranks the
    // levels in the top's order.
    const auto tau = [&](int l) { return ka(l) - kc(l); };
    // exchange
    for (const int l : group)
      if (levels[l].exchange != 0 && exchange_character(parent, ka(l), kc(l)) != levels[l].exchange)
        mark(l, kReasonExchange);
    // stack: a label twice, the top's order
    for (std::size_t a = 0; a < group.size(); ++a)
      for (std::size_t b = a + 1; b < group.size(); ++b) {
        const int x = group[a], y = group[b];
        const bool twice = ka(x) == ka(y) && kc(x) == kc(y);
        // With equal tau the choice of low and high is arbitrary, but it does no harm since
        // inverted requires them to differ. If 1_11 (tau 0) lies above 1_10 (tau 1) by more than
        // the tolerance, both are marked, as the test cannot tell which is wrong.
        const int low = tau(x) < tau(y) ? x : y, high = low == x ? y : x;
        const bool inverted = tau(x) != tau(y) && levels[low].energy > levels[high].energy + tolerance;
        if (twice || inverted) {
          mark(x, kReasonStack);
          mark(y, kReasonStack);
        }
      }
    // stack: a pair left empty below a filled one clearly under the limit
    for (int t = 0; t <= 2 * J; ++t) {
      // The same sequence as in rotational_pairs, but over both parities. With 1_01 and 1_10
      // filled and 1_11 missing, t = 1 finds nothing at tau 0 and a level at tau 1 above it.
      const int pair_ka = (t + 1) / 2, pair_kc = J - t / 2, pair_tau = pair_ka - pair_kc;
      bool present = false, above = false;
      for (const int l : group) {
        present = present || (ka(l) == pair_ka && kc(l) == pair_kc);
        // A filled pair close to `top` is no evidence, since the missing level may lie just beyond
        // the limit.
        above = above || (tau(l) > pair_tau && levels[l].energy < top - tolerance);
      }
      if (present || !above) continue;
      const int pair_parity = pair_kc % 2 == 0 ? 1 : -1;
      // The level that should fill the gap would have this parity and class, so the parent's
      // levels of that kind are suspected first. Class 0 on the first level means that no classes
      // are in use, and the comparison is then 0 with 0. If none match, the levels placed above
      // the gap are marked instead.
      const int pair_class = levels[group.front()].exchange == 0 ? 0 : exchange_character(parent, pair_ka, pair_kc);
      bool marked = false;
      for (const int l : group)
        if (levels[l].parity == pair_parity && levels[l].exchange == pair_class) {
          mark(l, kReasonStack);
          marked = true;
        }
      if (!marked)
        for (const int l : group)
          if (tau(l) > pair_tau) mark(l, kReasonStack);
    }
    // doublet
    std::vector<int> by_energy = group;
    std::stable_sort(by_energy.begin(), by_energy.end(),
                     [&](int x, int y) { return levels[x].energy < levels[y].energy; });
    // Infinity stands for a missing neighbour, so the smaller distance comes from the side that
    // has one. A parent with just two levels has no distance to measure the gap against and is
    // skipped.
    const double none = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i + 1 < by_energy.size(); ++i) {
      const int a = by_energy[i], b = by_energy[i + 1];
      const double gap = levels[b].energy - levels[a].energy;
      const double before = i > 0 ? levels[a].energy - levels[by_energy[i - 1]].energy : none;
      const double after = i + 2 < by_energy.size() ? levels[by_energy[i + 2]].energy - levels[b].energy : none;
      const double nearest = std::min(before, after);
      if (nearest == none || gap >= kDoubletRatio * nearest) continue;
      // Partners share Ka with Kc one apart, as 2_12 and 2_11, or share Kc with Ka one apart, as
      // 2_02 and 2_12. Two close levels with the same label fail both tests and are marked.
      const bool doublet =
          (ka(a) == ka(b) && std::abs(kc(a) - kc(b)) == 1) || (kc(a) == kc(b) && std::abs(ka(a) - ka(b)) == 1);
      if (!doublet) {
        mark(a, kReasonDoublet);
        mark(b, kReasonDoublet);
      }
    }
    // displaced
    if (!origins.empty() && J > 0) {
      // Once origins are given, a parent missing from them has all its levels marked, since
      // nothing shows that they lie above its origin.
      const auto origin =
          std::find_if(origins.begin(), origins.end(), [&](const BandOrigin& o) { return o.parent == parent; });
      for (const int l : group)
        if (origin == origins.end() || levels[l].energy < origin->energy) mark(l, kReasonDisplaced);
    }
  }
}

// A level with several reasons counts once as uncertain but once under each reason, so the reasons
// can add up to more than the uncertain levels. by_reason follows the order of kReasons, not the
// bit numbers: grid is bit 5 but comes last.
std::vector<MarkCount> count_marks(std::span<const LabelledLevel> levels) {
  std::vector<MarkCount> out;
  for (const LabelledLevel& l : levels) {
    auto it = std::find_if(out.begin(), out.end(), [&](const MarkCount& m) { return m.j == l.j; });
    if (it == out.end()) {
      out.push_back({});
      it = out.end() - 1;
      it->j = l.j;
    }
    ++it->levels;
    const unsigned reasons = l.label.parent.reasons;
    if (reasons != 0) ++it->uncertain;
    for (std::size_t r = 0; r < std::size(kReasons); ++r)
      if (reasons & kReasons[r]) ++it->by_reason[r];
  }
  std::stable_sort(out.begin(), out.end(), [](const MarkCount& a, const MarkCount& b) { return a.j < b.j; });
  return out;
}

// The comma keeps two-digit values readable: Ka = 1, Kc = 12 gives 12_1,12 for J = 12, where
// 12_112 could also be read as 11 and 2. Small values stay joined, as in 2_12.
std::string rotational_label_text(int j, int ka, int kc) {
  const std::string a = std::to_string(ka), c = std::to_string(kc);
  return std::to_string(j) + "_" + (ka > 9 || kc > 9 ? a + "," + c : a + c);
}

}  // namespace wexla::assignment
