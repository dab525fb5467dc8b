// The label rule: the spreads it reads on the grid, and the labels it gives.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "assignment/normal_modes.h"
#include "potential/bdata.h"
#include "rovib/basis.h"
#include "rovib/radial_grid.h"

namespace wexla::assignment {
namespace {

// A small basis with a zero potential: the spreads depend on the grid only.
rovib::Basis small_basis() {
  static const bool done = [] {
    if (bdata.autocm == 0.0) complete_bdata();
    return true;
  }();
  (void)done;
  return rovib::Basis(
      rovib::sine_radial_grid(6, 1.0, 3.0, bdata.amh1), 5, [](double, double, double) { return 0.0; }, 1.0);
}

// The block vector whose full-grid probability sits at the given points with
// equal weights (the mirror images of each point included by the symmetry).
std::vector<double> vector_at(const rovib::Basis& b, rovib::Block block,
                              const std::vector<std::array<int, 3>>& points) {
  std::vector<double> full(static_cast<std::size_t>(b.full_dim()), 0.0);
  for (const auto& [i, j, k] : points) {
    const int nr = b.nr(), nx = b.nx();
    full[(static_cast<std::size_t>(i) * nr + j) * nx + k] = 1.0;
    full[(static_cast<std::size_t>(j) * nr + i) * nx + k] = block == rovib::Block::a1 ? 1.0 : -1.0;
  }
  std::vector<double> v(static_cast<std::size_t>(b.dim(block)));
  b.pack(block, full, v);
  double norm = 0;
  for (const double c : v) norm += c * c;
  for (double& c : v) c /= std::sqrt(norm);
  return v;
}

TEST(ModeSpreads, ReadTheThreeCoordinatesOnTheGrid) {
  const rovib::Basis b = small_basis();
  const auto r = b.r();
  const auto x = b.x();
  std::vector<double> full(static_cast<std::size_t>(b.full_dim()));
  // (R1, R2) = (r4, r1) and its mirror at one angle: s is the same at both, a
  // changes sign, the angle is fixed.
  {
    const ModeSpreads m = mode_spreads(b, rovib::Block::b2, vector_at(b, rovib::Block::b2, {{4, 1, 2}}), full);
    EXPECT_NEAR(m.s, 0.0, 1e-14);
    EXPECT_NEAR(m.a, (r[4] - r[1]) * (r[4] - r[1]) / 2.0, 1e-13);
    EXPECT_NEAR(m.bend, 0.0, 1e-14);
  }
  // Two points on the diagonal at two angles: s differs, a is 0.
  {
    const ModeSpreads m =
        mode_spreads(b, rovib::Block::a1, vector_at(b, rovib::Block::a1, {{1, 1, 0}, {3, 3, 4}}), full);
    const double ds = (r[3] - r[1]) * std::sqrt(2.0);  // s = sqrt(2) R on the diagonal
    EXPECT_NEAR(m.s, ds * ds / 4.0, 1e-13);
    EXPECT_NEAR(m.a, 0.0, 1e-14);
    const double dt = std::acos(x[4]) - std::acos(x[0]);
    EXPECT_NEAR(m.bend, dt * dt / 4.0, 1e-13);
  }
}

// Synthetic levels of a water-like model: harmonic spreads, bend spreads
// slightly superlinear in v, the two-quantum and three-quantum stretch levels
// mixed between s and a as the local modes of water mix them, energies from
// band origins of water.
struct Synthetic {
  int v1, v2, v3;
  double energy;
  double mix = 0;            // fraction of an s quantum moved to a (or back when negative)
  double bend_as = -1;       // when >= 0: the bend spread of this many quanta in place of v2's
  double stretch_shift = 0;  // stretch quanta added to the s spread
};

constexpr double kGs = 0.0160, kGb = 0.0233, kGa = 0.0157;

LabelInput input_of(const Synthetic& l) {
  const rovib::Block block = l.v3 % 2 == 1 ? rovib::Block::b2 : rovib::Block::a1;
  const double v2 = l.bend_as >= 0 ? l.bend_as : l.v2;
  const double bend = kGb * (1 + 2 * v2) + 0.0004 * v2 * v2;
  const int n = l.v1 + l.v3;
  // A stretch quantum adds a little more spread the more quanta there are (anharmonic).
  const double extra = 0.0006 * n * n;
  double s = kGs * (1 + 2 * l.v1) + extra * (n > 0 ? double(l.v1) / n : 0);
  double a = kGa * (1 + 2 * l.v3) + extra * (n > 0 ? double(l.v3) / n : 0);
  s -= l.mix * 2 * kGs;
  s += l.stretch_shift * 2 * kGs;
  a += l.mix * 2 * kGa;
  return {block, l.energy, {s, bend, a}};
}

const std::vector<Synthetic> kWater = {
    {0, 0, 0, 0.0},          {0, 1, 0, 1594.7},        {0, 2, 0, 3151.6},        {1, 0, 0, 3657.1},
    {0, 0, 1, 3755.9},       {0, 3, 0, 4666.8},        {1, 1, 0, 5235.0},        {0, 1, 1, 5331.3},
    {0, 4, 0, 6134.0},       {1, 2, 0, 6775.1},        {0, 2, 1, 6871.5},        {2, 0, 0, 7201.5, 0.3},
    {1, 0, 1, 7249.8},       {0, 0, 2, 7445.1, -0.25}, {0, 5, 0, 7542.4},        {1, 3, 0, 8273.9},
    {2, 1, 0, 8761.6, 0.3},  {1, 1, 1, 8807.0},        {0, 1, 2, 9000.1, -0.25}, {3, 0, 0, 10599.7, 0.9},
    {2, 0, 1, 10613.4, 0.6}, {1, 0, 2, 10868.9, -0.6}, {0, 0, 3, 11032.4, -0.5},
};

TEST(AssignLabels, GiveTheSpectroscopicLabelsOfAWaterLikeModel) {
  std::vector<LabelInput> in;
  for (const Synthetic& l : kWater) in.push_back(input_of(l));
  const std::vector<Label> labels = assign_labels(in);
  ASSERT_EQ(labels.size(), kWater.size());
  for (std::size_t i = 0; i < kWater.size(); ++i) {
    const Synthetic& l = kWater[i];
    SCOPED_TRACE(std::to_string(l.v1) + std::to_string(l.v2) + std::to_string(l.v3));
    EXPECT_EQ(labels[i].v1, l.v1);
    EXPECT_EQ(labels[i].v2, l.v2);
    EXPECT_EQ(labels[i].v3, l.v3);
    EXPECT_FALSE(labels[i].uncertain) << labels[i].n_stretch << " " << labels[i].n2;
  }
}

TEST(AssignLabels, InputOrderDoesNotMatter) {
  std::vector<LabelInput> in;
  for (auto it = kWater.rbegin(); it != kWater.rend(); ++it) in.push_back(input_of(*it));
  const std::vector<Label> labels = assign_labels(in);
  for (std::size_t i = 0; i < in.size(); ++i) {
    const Synthetic& l = kWater[kWater.size() - 1 - i];
    EXPECT_EQ(labels[i].v1 * 100 + labels[i].v2 * 10 + labels[i].v3, l.v1 * 100 + l.v2 * 10 + l.v3);
  }
}

// Cases the rule must not decide, each a change of the water-like model.
struct Undecided {
  const char* name;
  std::vector<Synthetic> levels;
  std::vector<bool> uncertain;  // per level
};

TEST(AssignLabels, MarkWhatTheRuleDoesNotDecide) {
  // clang-format off
  const std::vector<Undecided> cases = {
      // A two-quantum stretch level half-way between one and two bend quanta.
      {"bend estimate between integers",
       {{0, 0, 0, 0}, {0, 1, 0, 1594.7}, {0, 2, 0, 3151.6}, {1, 0, 0, 3657.1}, {0, 0, 1, 3755.9},
        {2, 0, 0, 7201.5, 0.3}, {1, 0, 1, 7249.8}, {0, 0, 2, 7445.1, -0.25}, {2, 1, 0, 8761.6, 0.3, 1.5}},
       {false, false, false, false, false, false, false, false, true}},
      // A second A1 level with the spreads of 010 above it: not the next bend level.
      {"bend progression that does not spread",
       {{0, 0, 0, 0}, {0, 1, 0, 1594.7}, {1, 0, 0, 3657.1}, {0, 0, 1, 3755.9}, {0, 1, 0, 1700}},
       {false, false, false, false, true}},
      // Two A1 levels of the two-quantum bend, one-quantum stretch polyad,
      // which holds 120 only (002-like spreads in its place would make it 102).
      {"stretch polyad overfull",
       {{0, 0, 0, 0}, {0, 1, 0, 1594.7}, {0, 2, 0, 3151.6}, {1, 0, 0, 3657.1}, {0, 0, 1, 3755.9},
        {2, 0, 0, 7201.5}, {1, 0, 1, 7249.8}, {0, 0, 2, 7445.1}, {2, 0, 0, 7500}},
       {false, false, false, false, false, true, false, true, true}},
      // A two-quantum stretch level between one and three quanta.
      {"stretch estimate between integers",
       {{0, 0, 0, 0}, {0, 1, 0, 1594.7}, {1, 0, 0, 3657.1}, {0, 0, 1, 3755.9}, {2, 0, 0, 7201.5, 0, -1, 0.5}},
       {false, false, false, false, true}},
  };
  // clang-format on
  for (const Undecided& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<LabelInput> in;
    for (const Synthetic& l : c.levels) in.push_back(input_of(l));
    const std::vector<Label> labels = assign_labels(in);
    for (std::size_t i = 0; i < labels.size(); ++i) EXPECT_EQ(labels[i].uncertain, c.uncertain[i]) << i;
  }
}

TEST(AssignLabels, KeepV3OddExactlyForB2WhateverTheEstimates) {
  // Spreads that point the wrong way: a B2 level that looks like no stretch
  // quantum, an A1 level with one quantum in a.
  std::vector<LabelInput> in;
  for (const Synthetic& l : kWater) in.push_back(input_of(l));
  in.push_back({rovib::Block::b2, 2000.0, in[0].spreads});
  in.push_back({rovib::Block::a1, 3800.0, in[4].spreads});
  const std::vector<Label> labels = assign_labels(in);
  for (std::size_t i = 0; i < in.size(); ++i) {
    EXPECT_EQ(labels[i].v3 % 2 == 1, in[i].block == rovib::Block::b2) << i;
  }
  EXPECT_TRUE(labels[in.size() - 2].uncertain);
  EXPECT_TRUE(labels[in.size() - 1].uncertain);
}

TEST(AssignLabels, WithoutAnA1LevelEveryLabelIsUncertain) {
  const std::vector<LabelInput> in = {{rovib::Block::b2, 1.0, {0.01, 0.02, 0.03}},
                                      {rovib::Block::b2, 2.0, {0.01, 0.02, 0.05}}};
  const std::vector<Label> labels = assign_labels(in);
  for (const Label& l : labels) {
    EXPECT_TRUE(l.uncertain);
    EXPECT_EQ(l.v3 % 2, 1);
  }
  EXPECT_TRUE(assign_labels({}).empty());
}

}  // namespace
}  // namespace wexla::assignment
