#include "wexla-3d/assign.h"

#include <cassert>
#include <cmath>
#include <algorithm>
#include <optional>

#include "common/portable_math.h"

namespace wexla {
namespace {

constexpr double kInvSqrt2 = 0.70710678118654752440;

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

ModeSpreads mode_spreads(const Basis3d& basis, Block block, std::span<const double> vector, std::span<double> full) {
  assert(full.size() == static_cast<std::size_t>(basis.full_dim()));
  basis.unpack(block, vector, full);
  const int nr = basis.nr(), nx = basis.nx();
  const auto r = basis.r();
  const auto x = basis.x();
  // The angle of each angular point, once.
  double theta[kMaxAngular];
  for (int k = 0; k < nx; ++k) theta[k] = portable::acos(x[k]);

  // Means, then spreads about them; every sum over (i, j, k) in storage order.
  double total = 0, ms = 0, ma = 0, mt = 0;
  std::size_t at = 0;
  for (int i = 0; i < nr; ++i) {
    for (int j = 0; j < nr; ++j) {
      const double s = (r[i] + r[j]) * kInvSqrt2;
      const double a = (r[i] - r[j]) * kInvSqrt2;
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
      const double ds = (r[i] + r[j]) * kInvSqrt2 - ms;
      const double da = (r[i] - r[j]) * kInvSqrt2 - ma;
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
    if (levels[i].block == Block::a1 && (!ground || levels[i].energy < levels[*ground].energy)) ground = i;
  }
  if (!ground) {  // nothing to compare with: all uncertain
    for (std::size_t i = 0; i < n; ++i) labels[i].v3 = levels[i].block == Block::b2 ? 1 : 0;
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
    if (levels[i].block == Block::b2) {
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
    if (levels[i].block == Block::a1 && bend_overtone && lower(o2, i)) o2 = i;
    if (stretch_overtone) {
      overtone_sum = overtone_sum + (stretch_excess(i) - 2.0 * stretch.c1) / 4.0;
      ++overtones;
    }
  }
  if (o2) bend.c2 = (bend_excess(*o2) - 2.0 * bend.c1) / 4.0;
  if (overtones > 0) stretch.c2 = overtone_sum / overtones;

  // Bend quanta and stretch quanta of every level.
  std::vector<int> total(n);
  for (std::size_t i = 0; i < n; ++i) {
    Label& l = labels[i];
    l.n2 = bend.quanta(bend_excess(i));
    l.n_stretch = stretch.quanta(stretch_excess(i));
    l.v2 = nearest(l.n2);
    total[i] = nearest(l.n_stretch);
    l.uncertain = std::fabs(l.n2 - l.v2) > kLabelTolerance || std::fabs(l.n_stretch - total[i]) > kLabelTolerance;
  }
  // Stretch polyads: same block, N and v2; v3 = p, p + 2, ... in ascending energy.
  std::vector<bool> done(n, false);
  std::vector<std::size_t> members;
  members.reserve(n);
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
    const int p = levels[i].block == Block::b2 ? 1 : 0;
    // More levels than the polyad holds (or a B2 level without a stretch
    // quantum): the rule cannot tell which is which, every member is uncertain.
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

}  // namespace wexla
