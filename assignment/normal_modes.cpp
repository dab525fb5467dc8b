#include "assignment/normal_modes.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <optional>

#include "common/portable_math.h"

namespace wexla::assignment {
namespace {

// Quanta of one mode from the excess d of a spread over the ground level's:
// the root of c1 n + c2 n^2 = d (n = d/c1 when c2 = 0), in the form that
// cancels nothing.
struct Calibration {
  double c1 = 0;
  double c2 = 0;
  double quanta(double d) const {
    const double disc = c1 * c1 + 4.0 * c2 * d;
    if (c2 == 0 || !(disc > 0)) return d / c1;
    return 2.0 * d / (c1 + std::sqrt(disc));
  }
};

double harmonic(double spread, double ground) { return (spread / ground - 1.0) / 2.0; }

bool near(double n, double target) { return std::fabs(n - target) < 0.5; }

int nearest(double n) {
  const double r = std::nearbyint(n);
  return r < 0 ? 0 : static_cast<int>(r);
}

}  // namespace

ModeSpreads mode_spreads(const rovib::Basis& basis, rovib::Block block, std::span<const double> vector,
                         std::span<double> full) {
  assert(full.size() == static_cast<std::size_t>(basis.full_dim()));
  basis.unpack(block, vector, full);
  const int nr = basis.nr(), nx = basis.nx();
  const auto r = basis.r();
  const auto x = basis.x();
  // The angle of each angular point, once.
  double theta[rovib::kMaxAngular];
  for (int k = 0; k < nx; ++k) theta[k] = portable::acos(x[k]);

  // Means, then spreads about them; every sum over (i, j, k) in storage order.
  double total = 0, ms = 0, ma = 0, mt = 0;
  std::size_t at = 0;
  for (int i = 0; i < nr; ++i) {
    for (int j = 0; j < nr; ++j) {
      const double s = (r[i] + r[j]) * rovib::kInvSqrt2;
      const double a = (r[i] - r[j]) * rovib::kInvSqrt2;
      for (int k = 0; k < nx; ++k, ++at) {
        const double p = full[at] * full[at];
        total = total + p;
        ms = ms + p * s;
        ma = ma + p * a;
        mt = mt + p * theta[k];
      }
    }
  }
  ms = ms / total;
  ma = ma / total;
  mt = mt / total;
  double vs = 0, va = 0, vt = 0;
  at = 0;
  for (int i = 0; i < nr; ++i) {
    for (int j = 0; j < nr; ++j) {
      const double ds = (r[i] + r[j]) * rovib::kInvSqrt2 - ms;
      const double da = (r[i] - r[j]) * rovib::kInvSqrt2 - ma;
      for (int k = 0; k < nx; ++k, ++at) {
        const double p = full[at] * full[at];
        const double dt = theta[k] - mt;
        vs = vs + p * (ds * ds);
        va = va + p * (da * da);
        vt = vt + p * (dt * dt);
      }
    }
  }
  return {vs / total, vt / total, va / total};
}

std::vector<Label> assign_labels(std::span<const LabelInput> levels) {
  const std::size_t n = levels.size();
  std::vector<Label> labels(n);
  std::optional<std::size_t> ground;
  for (std::size_t i = 0; i < n; ++i) {
    if (levels[i].block == rovib::Block::a1 && (!ground || levels[i].energy < levels[*ground].energy)) ground = i;
  }
  if (!ground) {  // nothing to compare with: all uncertain
    for (std::size_t i = 0; i < n; ++i) labels[i].v3 = levels[i].block == rovib::Block::b2 ? 1 : 0;
    return labels;
  }
  const ModeSpreads g = levels[*ground].spreads;
  const double g_stretch = g.s + g.a;
  const auto bend_excess = [&](std::size_t i) { return levels[i].spreads.bend - g.bend; };
  const auto stretch_excess = [&](std::size_t i) { return (levels[i].spreads.s + levels[i].spreads.a) - g_stretch; };
  const auto lower = [&](std::optional<std::size_t> best, std::size_t i) {
    return !best || levels[i].energy < levels[*best].energy;
  };

  // The fundamentals, by the harmonic estimates.
  std::optional<std::size_t> f1, f2, f3;
  for (std::size_t i = 0; i < n; ++i) {
    if (i == *ground) continue;
    const ModeSpreads& q = levels[i].spreads;
    const double hs = harmonic(q.s, g.s), hb = harmonic(q.bend, g.bend), ha = harmonic(q.a, g.a);
    if (levels[i].block == rovib::Block::b2) {
      if (near(ha, 1) && hb < 0.5 && lower(f3, i)) f3 = i;
    } else {
      if (near(hb, 1) && hs < 0.5 && ha < 0.5 && lower(f2, i)) f2 = i;
      if (near(hs, 1) && hb < 0.5 && lower(f1, i)) f1 = i;
    }
  }
  Calibration bend{f2 ? bend_excess(*f2) : 2.0 * g.bend, 0.0};
  Calibration stretch{g_stretch, 0.0};  // harmonic: 2 spread_ground per quantum of s or a
  if (f1 && f3) {
    stretch.c1 = (stretch_excess(*f1) + stretch_excess(*f3)) / 2.0;
  } else if (f1 || f3) {
    stretch.c1 = stretch_excess(f1 ? *f1 : *f3);
  }
  if (!(bend.c1 > 0)) bend.c1 = 2.0 * g.bend;
  if (!(stretch.c1 > 0)) stretch.c1 = g_stretch;

  // The first overtones: the curvature of each mode's spread in v.
  std::optional<std::size_t> o2;
  double overtone_sum = 0;
  int overtones = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const double nb = bend_excess(i) / bend.c1, ns = stretch_excess(i) / stretch.c1;
    const bool bend_overtone = std::fabs(nb - 2.0) <= kLabelTolerance && ns < 0.5;
    const bool stretch_overtone = std::fabs(ns - 2.0) <= kLabelTolerance && nb < 0.5;
    if (levels[i].block == rovib::Block::a1 && bend_overtone && lower(o2, i)) o2 = i;
    if (stretch_overtone) {
      overtone_sum = overtone_sum + (stretch_excess(i) - 2.0 * stretch.c1) / 4.0;
      ++overtones;
    }
  }
  if (o2) bend.c2 = (bend_excess(*o2) - 2.0 * bend.c1) / 4.0;
  if (overtones > 0) stretch.c2 = overtone_sum / overtones;

  // Stretch quanta of every level; a B2 level has at least one.
  std::vector<int> total(n);
  for (std::size_t i = 0; i < n; ++i) {
    Label& l = labels[i];
    l.n_stretch = stretch.quanta(stretch_excess(i));
    total[i] = nearest(l.n_stretch);
    l.uncertain = std::fabs(l.n_stretch - total[i]) > kLabelTolerance;
    if (levels[i].block == rovib::Block::b2 && total[i] == 0) {
      total[i] = 1;
      l.uncertain = true;
    }
  }
  // The pure bend progression (A1, N = 0) in ascending energy: v2 = 0, 1, 2, ...
  // While its bend excess grows, it calibrates the bend estimate of every level
  // (piecewise linear between its members, the last step extended).
  std::vector<std::size_t> members;
  members.reserve(n);
  const auto collect = [&](rovib::Block block, int stretch_quanta) {
    members.clear();
    for (std::size_t i = 0; i < n; ++i) {
      if (levels[i].block == block && total[i] == stretch_quanta) members.push_back(i);
    }
    std::stable_sort(members.begin(), members.end(),
                     [&](std::size_t x, std::size_t y) { return levels[x].energy < levels[y].energy; });
  };
  collect(rovib::Block::a1, 0);
  std::vector<double> ladder;  // bend excess of 000, 010, 020, ... while it grows
  ladder.reserve(members.size());
  for (const std::size_t i : members) {
    const double d = bend_excess(i);
    if (!ladder.empty() && !(d > ladder.back())) break;
    ladder.push_back(d);
  }
  const auto bend_quanta = [&](double d) {
    if (ladder.size() < 3) return bend.quanta(d);
    std::size_t k = 1;
    while (k + 1 < ladder.size() && d > ladder[k]) ++k;
    return static_cast<double>(k - 1) + (d - ladder[k - 1]) / (ladder[k] - ladder[k - 1]);
  };
  for (std::size_t i = 0; i < n; ++i) labels[i].n2 = bend_quanta(bend_excess(i));

  // Where a block and N admit one stretch state (A1 with N = 0 or 1, B2 with
  // N = 1 or 2) its levels form one bend progression: v2 = 0, 1, 2, ... in
  // ascending energy, v3 = the block's parity, v1 = N - v3.
  std::vector<bool> done(n, false);
  int top = 0;
  for (std::size_t i = 0; i < n; ++i) top = std::max(top, total[i]);
  for (const rovib::Block block : {rovib::Block::a1, rovib::Block::b2}) {
    const int p = block == rovib::Block::b2 ? 1 : 0;
    for (int quanta = p; quanta <= top; ++quanta) {
      if ((quanta - p) / 2 + 1 != 1) continue;  // more than one stretch state
      collect(block, quanta);
      double largest = 0;
      for (std::size_t m = 0; m < members.size(); ++m) {
        Label& l = labels[members[m]];
        l.v2 = static_cast<int>(m);
        l.v3 = p;
        l.v1 = quanta - p;
        done[members[m]] = true;
        // A member whose angle spreads no further than one below it is not
        // the next bend level it is counted as.
        const double d = bend_excess(members[m]);
        if (m > 0 && !(d > largest)) l.uncertain = true;
        largest = m == 0 ? d : std::max(largest, d);
      }
    }
  }
  // The other levels: v2 from the bend estimate; the levels of one block with
  // the same N and v2 form a stretch polyad, v3 = p, p + 2, ... in ascending energy.
  for (std::size_t i = 0; i < n; ++i) {
    if (done[i]) continue;
    labels[i].v2 = nearest(labels[i].n2);
    labels[i].uncertain = labels[i].uncertain || std::fabs(labels[i].n2 - labels[i].v2) > kLabelTolerance;
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (done[i]) continue;
    members.clear();
    for (std::size_t j = i; j < n; ++j) {
      if (!done[j] && levels[j].block == levels[i].block && total[j] == total[i] && labels[j].v2 == labels[i].v2) {
        members.push_back(j);
        done[j] = true;
      }
    }
    std::stable_sort(members.begin(), members.end(),
                     [&](std::size_t x, std::size_t y) { return levels[x].energy < levels[y].energy; });
    const int p = levels[i].block == rovib::Block::b2 ? 1 : 0;
    // More levels than the polyad holds: the rule cannot tell which is which,
    // every member is uncertain.
    const bool overfull = p + 2 * (static_cast<int>(members.size()) - 1) > total[i];
    for (std::size_t m = 0; m < members.size(); ++m) {
      Label& l = labels[members[m]];
      l.v3 = p + 2 * static_cast<int>(m);
      l.v1 = std::max(total[i] - l.v3, 0);
      l.uncertain = l.uncertain || overfull;
    }
  }
  // Two levels with one label: the rule does not tell them apart.
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = i + 1; j < n; ++j) {
      const Label &p = labels[i], &q = labels[j];
      if (levels[i].block == levels[j].block && p.v1 == q.v1 && p.v2 == q.v2 && p.v3 == q.v3) {
        labels[i].uncertain = true;
        labels[j].uncertain = true;
      }
    }
  }
  return labels;
}

}  // namespace wexla::assignment
