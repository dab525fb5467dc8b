// The labels of the program's default grid to 20000 cm-1: the independent
// calculation's labels and marks reproduced, and the physics every set of
// labels must obey (parity, each label once, no skipped quantum, smooth
// progressions, each level near its label's zero-order energy).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "assignment/normal_modes.h"
#include "assignment/tests/label_checks.h"
#include "lanczos/solver.h"
#include "potential/bdata.h"
#include "rovib/basis.h"
#include "rovib/block_hamiltonian.h"
#include "tests/support/csv.h"
#include "tests/support/files.h"

namespace wexla::assignment {
namespace {

using testing::split_fields;

// The run's limit; sanitizer builds, ten times slower, stop at the top of the
// local-mode polyad 4 0 0 .. 0 0 4.
#ifdef ASSIGNMENT_TESTS_SHORT
constexpr double kLimitCm1 = 14600.0;
#else
constexpr double kLimitCm1 = 20000.0;
#endif

std::string text(const Quanta& q) {
  return std::to_string(q.v1) + " " + std::to_string(q.v2) + " " + std::to_string(q.v3);
}

// One run of the default grid to kLimitCm1 with its labels, shared by the tests.
struct DefaultRun {
  rovib::Basis basis;
  lanczos::Spectrum spectrum;
  std::vector<LevelVector> levels;
  std::vector<Label> labels;
  std::vector<double> above_cm1;

  DefaultRun() : basis(parameters(), rovib::Masses::water()) {
    rovib::BlockHamiltonian a1(basis, rovib::Block::a1), b2(basis, rovib::Block::b2);
    lanczos::Settings s;
    s.limit = kLimitCm1 / kAutocm;
    spectrum = lanczos::solve_spectrum(a1, b2, s);
    for (const lanczos::Level& l : spectrum.levels) {
      levels.push_back({l.block == 0 ? rovib::Block::a1 : rovib::Block::b2, l.energy, l.vector});
      above_cm1.push_back((l.energy - spectrum.lowest) * kAutocm);
    }
    labels = assign_labels(basis, levels, kLimitCm1 / kAutocm, water_surface());
  }
  static rovib::BasisParameters parameters() {
    complete_bdata();
    return {};
  }
};

const DefaultRun& default_run() {
  static const DefaultRun r;
  return r;
}

// The independent calculation's labels of the same levels.
struct Expected {
  double above_cm1;
  std::string symmetry;
  Quanta label;
  double weight;
  Quanta second;
  double weight2;
  std::string reasons;
};

std::vector<Expected> expected_labels() {
  std::vector<Expected> rows;
  for (const std::string& line : testing::read_lines(ASSIGNMENT_TEST_DATA "/default_grid_labels_20000.csv")) {
    if (line.empty() || line[0] == '#' || line.rfind("number,", 0) == 0) continue;
    const auto f = split_fields(line);
    EXPECT_EQ(f.size(), 12u) << line;
    if (f.size() != 12u) continue;
    rows.push_back({std::stod(f[1]),
                    f[2],
                    {std::stoi(f[3]), std::stoi(f[4]), std::stoi(f[5])},
                    std::stod(f[6]),
                    {std::stoi(f[7]), std::stoi(f[8]), std::stoi(f[9])},
                    std::stod(f[10]),
                    f[11]});
  }
  return rows;
}

TEST(DefaultGridLabels, ReproduceTheIndependentCalculation) {
  const DefaultRun& r = default_run();
  const std::vector<Expected> want = expected_labels();
  ASSERT_EQ(want.size(), 135u);
  const auto below =
      std::count_if(want.begin(), want.end(), [](const Expected& e) { return e.above_cm1 <= kLimitCm1; });
  ASSERT_EQ(r.labels.size(), static_cast<std::size_t>(below));
  for (std::size_t i = 0; i < r.labels.size(); ++i) {
    const Expected& e = want[i];
    const Label& l = r.labels[i];
    SCOPED_TRACE("level " + std::to_string(i + 1) + " at " + std::to_string(e.above_cm1) + " " + text(e.label));
    EXPECT_NEAR(r.above_cm1[i], e.above_cm1, 1e-3);
    EXPECT_EQ(rovib::block_name(r.levels[i].block), e.symmetry);
    EXPECT_EQ(text(l.quanta()), text(e.label));
    EXPECT_EQ(reason_text(l.reasons, " "), e.reasons);
    EXPECT_NEAR(l.weight, e.weight, 1e-3);
    EXPECT_NEAR(l.weight2, e.weight2, 1e-3);
    // The second label where its weight tells it from the third.
    if (e.weight2 > 0.05) {
      ASSERT_TRUE(l.second.has_value());
      EXPECT_EQ(text(*l.second), text(e.second));
    }
  }
}

std::vector<Labelled> labelled(const DefaultRun& r) {
  std::vector<Labelled> out;
  for (std::size_t i = 0; i < r.labels.size(); ++i)
    out.push_back({r.above_cm1[i], r.levels[i].block == rovib::Block::b2, r.labels[i].quanta(),
                   (r.labels[i].e0 - r.spectrum.lowest) * kAutocm});
  return out;
}

TEST(DefaultGridLabels, ObeyThePhysicsToTheLimit) {
  const DefaultRun& r = default_run();
  const std::vector<std::string> faults = physics_faults(labelled(r), kExchangeBlocks);
  for (const std::string& f : faults) ADD_FAILURE() << f;
}

// The checks catch what a rule that counts wrongly gives: a skipped quantum,
// a label twice, a wrong parity, a jump in a progression, a label far from
// its quanta's energy.
TEST(DefaultGridLabels, TheChecksCatchBrokenLabels) {
  const std::vector<Labelled> good = labelled(default_run());
  ASSERT_TRUE(physics_faults(good, kExchangeBlocks).empty());
  const auto find = [&](Quanta q) {
    for (std::size_t i = 0; i < good.size(); ++i)
      if (good[i].label == q) return i;
    ADD_FAILURE() << text(q);
    return std::size_t{0};
  };
  struct Break {
    const char* name;
    Quanta from, to;
    const char* fault;
  };
  // clang-format off
  const Break breaks[] = {
      {"the local-mode pair overcounted", {4, 0, 0}, {5, 0, 0}, "closure"},
      {"a label twice",                   {0, 0, 4}, {2, 0, 2}, "twice"},
      {"v3 even on a B2 level",           {0, 0, 1}, {0, 0, 2}, "parity"},
      {"a bend count skipped",            {0, 9, 0}, {0, 10, 0}, "twice"},
  };
  // clang-format on
  for (const Break& b : breaks) {
    SCOPED_TRACE(b.name);
    std::vector<Labelled> bad = good;
    bad[find(b.from)].label = b.to;
    const std::vector<std::string> faults = physics_faults(bad, kExchangeBlocks);
    EXPECT_TRUE(std::any_of(faults.begin(), faults.end(), [&](const std::string& f) {
      return f.rfind(b.fault, 0) == 0;
    })) << (faults.empty() ? "no fault" : faults.front());
  }
  // Spacing jump: 0 5 0 moved up by 600 cm-1.
  {
    std::vector<Labelled> bad = good;
    bad[find({0, 5, 0})].above_cm1 += 600.0;
    const auto faults = physics_faults(bad, kExchangeBlocks);
    EXPECT_TRUE(
        std::any_of(faults.begin(), faults.end(), [](const std::string& f) { return f.rfind("spacings", 0) == 0; }));
  }
  // Far from the zero-order energy, as a label with two quanta too many of v3 would be.
  {
    std::vector<Labelled> bad = good;
    bad[find({1, 3, 0})].e0_above_cm1 += 7000.0;
    const auto faults = physics_faults(bad, kExchangeBlocks);
    EXPECT_TRUE(
        std::any_of(faults.begin(), faults.end(), [](const std::string& f) { return f.rfind("zero-order", 0) == 0; }));
  }
}

const Label& label_at(const DefaultRun& r, double above_cm1) {
  for (std::size_t i = 0; i < r.labels.size(); ++i)
    if (std::fabs(r.above_cm1[i] - above_cm1) < 1.0) return r.labels[i];
  ADD_FAILURE() << "no level at " << above_cm1;
  return r.labels.front();
}

// The local-mode pair 2 cm-1 apart is 4 0 0 / 3 0 1, and its polyad is complete
// above it, with 0 0 4 highest; the Fermi pair 1 5 0 / 0 8 0 is marked on both.
TEST(DefaultGridLabels, TheLocalModePairAndTheMixedPair) {
  const DefaultRun& r = default_run();
  // clang-format off
  const struct { double above_cm1; Quanta label; unsigned reasons; } cases[] = {
      {13829.2, {4, 0, 0}, 0},
      {13831.3, {3, 0, 1}, 0},
      {14221.8, {2, 0, 2}, 0},
      {14319.4, {1, 0, 3}, 0},
      {14538.7, {0, 0, 4}, 0},
      {11067.7, {1, 5, 0}, kReasonMixed},
      {11215.3, {0, 8, 0}, kReasonMixed},
  };
  // clang-format on
  for (const auto& c : cases) {
    const Label& l = label_at(r, c.above_cm1);
    EXPECT_EQ(text(l.quanta()), text(c.label)) << c.above_cm1;
    EXPECT_EQ(l.reasons, c.reasons) << c.above_cm1;
  }
  const Label& bend = label_at(r, 11215.3);
  ASSERT_TRUE(bend.second.has_value());
  EXPECT_EQ(text(*bend.second), "1 5 0");
}

// The default run (limit 12000 cm-1): the labels of every level as they were
// under the spreads rule, 0 8 0 and its partner 1 5 0 uncertain.
TEST(DefaultGridLabels, TheDefaultRunKeepsItsLabels) {
  const DefaultRun& r = default_run();
  std::vector<LevelVector> below;
  for (std::size_t i = 0; i < r.levels.size(); ++i)
    if (r.above_cm1[i] <= 12000.0) below.push_back(r.levels[i]);
  const std::vector<Label> labels = assign_labels(r.basis, below, 12000.0 / kAutocm, water_surface());
  // clang-format off
  const char* const want[] = {
      "0 0 0", "0 1 0", "0 2 0", "1 0 0", "0 0 1", "0 3 0", "1 1 0", "0 1 1", "0 4 0", "1 2 0",
      "0 2 1", "2 0 0", "1 0 1", "0 0 2", "0 5 0", "1 3 0", "0 3 1", "2 1 0", "1 1 1", "0 6 0",
      "0 1 2", "1 4 0", "0 4 1", "0 7 0", "2 2 0", "1 2 1", "0 2 2", "3 0 0", "2 0 1", "1 0 2",
      "0 0 3", "1 5 0", "0 8 0", "0 5 1", "2 3 0", "1 3 1"};
  // clang-format on
  ASSERT_EQ(labels.size(), std::size(want));
  for (std::size_t i = 0; i < labels.size(); ++i) {
    EXPECT_EQ(text(labels[i].quanta()), want[i]) << "level " << i + 1;
    EXPECT_EQ(labels[i].uncertain(), i == 31 || i == 32) << "level " << i + 1;
  }
}

// The labels belong to the levels, not to their order: the levels given in
// reverse (the blocks interleaved the other way) get the same labels, to the bit.
TEST(DefaultGridLabels, InputOrderDoesNotMatter) {
  const DefaultRun& r = default_run();
  std::vector<LevelVector> reversed(r.levels.rbegin(), r.levels.rend());
  const std::vector<Label> labels = assign_labels(r.basis, reversed, kLimitCm1 / kAutocm, water_surface());
  ASSERT_EQ(labels.size(), r.labels.size());
  for (std::size_t i = 0; i < labels.size(); ++i) {
    const Label& a = labels[labels.size() - 1 - i];
    const Label& b = r.labels[i];
    EXPECT_EQ(a.quanta(), b.quanta()) << i;
    EXPECT_EQ(a.weight, b.weight) << i;
    EXPECT_EQ(a.weight2, b.weight2) << i;
    EXPECT_EQ(a.reasons, b.reasons) << i;
  }
  EXPECT_TRUE(assign_labels(r.basis, {}, kLimitCm1 / kAutocm, water_surface()).empty());
}

}  // namespace
}  // namespace wexla::assignment
