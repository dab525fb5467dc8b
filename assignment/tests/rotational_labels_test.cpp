// The rotational labeller: the checks of a certain label on constructed
// stacks; the labels of water's J = 0 .. 7 on the default grid against those
// of the per-k rule (kept where right, the three that change said why); a
// displacement of two levels to a parent above the limit caught; high J on a
// reduced grid; the merged J = 20 pair split into its exchange classes; HDO.
#include "assignment/rotational_labels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "assignment/asymmetric.h"
#include "assignment/bend_frame.h"
#include "lanczos/solver.h"
#include "potential/bdata.h"
#include "rovib/isotopologues.h"
#include "rovib/masses.h"
#include "rovib/potential.h"
#include "rovib/radau_grids.h"
#include "rovib/rotational_basis.h"
#include "rovib/rotational_hamiltonian.h"

namespace wexla::assignment {
namespace {

#ifdef ASSIGNMENT_TESTS_SHORT
constexpr bool kShort = true;
#else
constexpr bool kShort = false;
#endif

double cm1(double hartree) { return hartree * kAutocm; }

std::string text(const LabelledLevel& l) {
  const Quanta q = l.label.parent.quanta();
  return "J " + std::to_string(l.j) + (l.parity > 0 ? " +" : " -") + " (" + std::to_string(q.v1) +
         std::to_string(q.v2) + std::to_string(q.v3) + ") " + rotational_label_text(l.j, l.label.ka, l.label.kc) +
         " [" + reason_text(l.label.parent.reasons, " ") + "]";
}

// ---------------------------------------------------------------------------
// The checks on constructed stacks: energies in cm-1 above an origin at 0,
// the parent (000) or as given, top at 5000 cm-1.

struct Made {
  int j, parity, exchange;
  double cm1;
  int ka, kc;
  Quanta parent = {0, 0, 0};
};

std::vector<LabelledLevel> made(const std::vector<Made>& rows) {
  std::vector<LabelledLevel> out;
  for (const Made& r : rows) {
    LabelledLevel l;
    l.j = r.j;
    l.parity = r.parity;
    l.exchange = r.exchange;
    l.energy = r.cm1 / kAutocm;
    l.label.parent.v1 = r.parent.v1;
    l.label.parent.v2 = r.parent.v2;
    l.label.parent.v3 = r.parent.v3;
    l.label.ka = r.ka;
    l.label.kc = r.kc;
    out.push_back(l);
  }
  return out;
}

TEST(RotationalChecks, ConstructedStacks) {
  const Quanta bend{0, 1, 0};
  // clang-format off
  const struct {
    const char* name;
    std::vector<Made> levels;
    std::vector<BandOrigin> origins;   // cm-1
    std::vector<std::string> reasons;  // per level
  } cases[] = {
      // Water's (000) J = 1 and 2: the top's order, classes (-1)^(Ka + Kc).
      {"clean J 1 and 2",
       {{1, -1, -1, 23.79, 0, 1}, {1, -1, 1, 37.14, 1, 1}, {1, 1, -1, 42.37, 1, 0},
        {2, 1, 1, 70.08, 0, 2}, {2, 1, -1, 79.50, 1, 2}, {2, -1, 1, 95.18, 1, 1}, {2, -1, -1, 134.90, 2, 1},
        {2, 1, 1, 136.16, 2, 0}},
       {{{0, 0, 0}, 0.0}}, {"", "", "", "", "", "", "", ""}},
      {"exchange of the label not the wavefunction's",
       {{1, -1, 1, 23.79, 0, 1}, {1, -1, 1, 37.14, 1, 1}, {1, 1, -1, 42.37, 1, 0}},
       {}, {"exchange", "", ""}},
      // 2_11 above 2_20: inverted by 40 cm-1.
      {"term values out of the top's order",
       {{2, 1, 1, 70.08, 0, 2}, {2, 1, -1, 79.50, 1, 2}, {2, -1, 1, 176.0, 1, 1}, {2, -1, -1, 134.90, 2, 1},
        {2, 1, 1, 136.16, 2, 0}},
       {}, {"", "", "stack", "stack", "stack"}},
      // A doublet inverted by 0.5 cm-1 (less than the tolerance) passes.
      {"a near-degenerate doublet inverted within the tolerance",
       {{1, -1, -1, 23.79, 0, 1}, {1, -1, 1, 42.6, 1, 1}, {1, 1, -1, 42.1, 1, 0}},
       {}, {"", "", ""}},
      // The label twice leaves 1_11 empty below 1_10.
      {"a label twice",
       {{1, -1, -1, 23.79, 0, 1}, {1, -1, -1, 37.14, 0, 1}, {1, 1, -1, 42.37, 1, 0}},
       {}, {"stack", "stack", "stack"}},
      // 1_11 left empty although 1_10 lies far below the top: the (-, even)
      // stack that lacks it is empty, so the level above the gap is marked.
      {"a place left empty below a filled one",
       {{1, -1, -1, 23.79, 0, 1}, {1, 1, -1, 42.37, 1, 0}},
       {}, {"", "stack"}},
      // Near the top the last places of the top's order may be above it.
      {"the stack cut by the limit",
       {{2, 1, 1, 4930.0, 0, 2}, {2, 1, -1, 4939.0, 1, 2}, {2, -1, 1, 4955.0, 1, 1}},
       {}, {"", "", ""}},
      // Two levels 0.01 cm-1 apart, 40 cm-1 from the next: a K doublet by the
      // energies, labelled 2_11 and 2_20; 2_21 below 2_11.
      {"a doublet by the energies whose labels are none",
       {{2, 1, 1, 70.08, 0, 2}, {2, 1, -1, 79.50, 1, 2}, {2, -1, -1, 95.18, 2, 1}, {2, -1, 1, 134.90, 1, 1},
        {2, 1, 1, 134.91, 2, 0}},
       {}, {"", "", "stack", "doublet stack", "doublet"}},
      {"below its band origin, or without one up to the limit",
       {{1, -1, -1, 1618.0, 0, 1, bend}, {1, -1, 1, 1631.0, 1, 1, bend},
        {1, -1, -1, 3000.0, 0, 1, {0, 2, 0}}, {1, -1, 1, 3013.0, 1, 1, {0, 2, 0}}, {1, 1, -1, 3018.0, 1, 0, {0, 2, 0}}},
       {{bend, 1625.0}}, {"displaced", "", "displaced", "displaced", "displaced"}},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<LabelledLevel> levels = made(c.levels);
    std::vector<BandOrigin> origins = c.origins;
    for (BandOrigin& o : origins) o.energy = o.energy / kAutocm;
    check_labels(levels, origins, 5000.0 / kAutocm);
    ASSERT_EQ(levels.size(), c.reasons.size());
    for (std::size_t l = 0; l < levels.size(); ++l)
      EXPECT_EQ(reason_text(levels[l].label.parent.reasons, " "), c.reasons[l]) << text(levels[l]);
  }
}

TEST(RotationalChecks, CountsPerJAndLabelText) {
  std::vector<LabelledLevel> levels = made({{2, 1, 1, 70.0, 0, 2}, {1, -1, 1, 23.0, 0, 1}, {2, -1, 1, 90.0, 1, 1}});
  levels[0].label.parent.reasons = kReasonStack | kReasonDoublet;
  levels[2].label.parent.reasons = kReasonStack;
  const std::vector<MarkCount> counts = count_marks(levels);
  ASSERT_EQ(counts.size(), 2u);
  EXPECT_EQ(counts[0].j, 1);
  EXPECT_EQ(counts[0].uncertain, 0);
  EXPECT_EQ(counts[1].j, 2);
  EXPECT_EQ(counts[1].levels, 2);
  EXPECT_EQ(counts[1].uncertain, 2);
  for (std::size_t r = 0; r < std::size(kReasons); ++r)
    EXPECT_EQ(counts[1].by_reason[r], kReasons[r] == kReasonStack ? 2 : kReasons[r] == kReasonDoublet ? 1 : 0);
  EXPECT_EQ(rotational_label_text(5, 0, 5), "5_05");
  EXPECT_EQ(rotational_label_text(9, 9, 0), "9_90");
  EXPECT_EQ(rotational_label_text(20, 1, 19), "20_1,19");
  EXPECT_EQ(rotational_label_text(20, 11, 9), "20_11,9");
  EXPECT_EQ(rotational_label_text(10, 10, 0), "10_10,0");
}

// The cluster's small eigenproblems at any scale: residual and orthogonality.
TEST(RotationalChecks, SmallSymmetricEigenAtAnyScale) {
  for (const double scale : {1.0, 1e-12, 1e8}) {
    const std::vector<double> a = {2.0 * scale,  1e-3 * scale, 0.5 * scale,  1e-3 * scale, 2.0 * scale,
                                   -0.2 * scale, 0.5 * scale,  -0.2 * scale, -1.0 * scale};
    std::vector<double> values, vectors;
    small_symmetric_eigen(a, 3, values, vectors);
    EXPECT_LE(values[0], values[1]);
    EXPECT_LE(values[1], values[2]);
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i) {
        double av = 0.0, vv = 0.0;
        for (int k = 0; k < 3; ++k) {
          av += a[i + 3 * k] * vectors[k + 3 * j];
          vv += vectors[k + 3 * i] * vectors[k + 3 * j];
        }
        EXPECT_NEAR(av, values[j] * vectors[i + 3 * j], 1e-14 * scale);
        EXPECT_NEAR(vv, i == j ? 1.0 : 0.0, 1e-14);
      }
  }
}

// ---------------------------------------------------------------------------
// Runs: the blocks as the program makes them ((0, +) first, then J ascending,
// + before -, block b from seed b + 1; its solver settings), labelled and
// checked with the J = 0 levels as band origins.

struct Grid {
  int nr = 26;  // optimized radial points, both distances
  int n = 30;   // angular points per projection
};

struct LabelledRun {
  rovib::Masses masses = rovib::Masses::water();
  bool symmetric = true;
  std::vector<std::unique_ptr<rovib::RotationalBasis>> bases;
  std::vector<std::unique_ptr<rovib::RotationalHamiltonian>> operators;
  lanczos::Spectrum spectrum;
  StretchSet stretch;
  std::vector<BlockLevel> given;  // every block's levels as the solver gave them
  std::vector<LabelledLevel> levels;
  std::vector<BandOrigin> origins;
  double top = 0;

  LabelledRun(const rovib::Masses& m, bool exchange, Grid grid, const std::vector<int>& js, double limit_cm1)
      : masses(m) {
    symmetric = exchange;
    if (bdata.autocm == 0.0) complete_bdata();
    rovib::RadialParameters radial;
    radial.nr = grid.nr;
    const rovib::RadauGrids grids = rovib::optimized_radau_grids(m, radial, radial, 1.0);
    const rovib::RadauPotential surface = rovib::radau_surface(m);
    struct Key {
      int j, parity;
    };
    std::vector<Key> keys = {{0, 1}};
    for (const int j : js)
      if (j > 0) {
        keys.push_back({j, 1});
        keys.push_back({j, -1});
      }
    std::vector<lanczos::Block> blocks;
    for (std::size_t b = 0; b < keys.size(); ++b) {
      bases.push_back(std::make_unique<rovib::RotationalBasis>(
          grids.r1, grids.r2, m, rovib::angular_blocks(keys[b].j, keys[b].parity > 0 ? 0 : 1, grid.n), surface, 1.0));
      operators.push_back(std::make_unique<rovib::RotationalHamiltonian>(*bases.back()));
      blocks.push_back({operators.back().get(), b + 1, b == 0 && js.front() != 0});
    }
    lanczos::Settings s;
    s.limit = limit_cm1 / kAutocm;
    s.bound_max = 1e-3 / kAutocm;
    s.merge_tol = 1e-4 / kAutocm;
    s.margin = 500.0 / kAutocm;
    s.rule_scale = kAutocm;
    s.threads = 4;
    spectrum = lanczos::solve_spectrum(blocks, s);
    top = spectrum.limit;

    const rovib::RotationalBasis& ground = *bases[0];
    const RadialAxis r1{ground.r1(), ground.t1(), ground.g1()}, r2{ground.r2(), ground.t2(), ground.g2()};
    const double above = s.limit + kStretchAboveCm1 / kAutocm;
    const Surface labels_surface{surface, rovib::radau_equilibrium(m)};
    stretch = exchange ? full_grid_stretch_states(symmetric_stretch_states(r1, 1.0, labels_surface, above), grid.nr)
                       : local_stretch_states({r1, r2, grid.n, ground.angular().t(0), ground.v(0), 1.0}, labels_surface,
                                              above);
    RotationalBlock j0;
    j0.r1 = r1;
    j0.r2 = r2;
    j0.blocks = {{0, grid.n, ground.angular().t(0), ground.v(0)}};
    RotationalRunSetup setup;
    setup.n = grid.n;
    std::vector<int> all_j = js;
    if (js.front() != 0) all_j.insert(all_j.begin(), 0);
    setup.js = all_j;
    setup.reference = spectrum.lowest;
    setup.limit = s.limit;
    setup.exchange_symmetry = exchange;
    const RadauCoords e = rovib::radau_equilibrium(m);
    setup.frame_factor = bend_frame_factor(m.m1(), e.R1, m.m3(), e.R2);
    const RotationalLabeller labeller(stretch, j0, setup);
    parallel::ThreadTeam team(4);
    for (std::size_t b = 0; b < keys.size(); ++b) {
      if (blocks[b].limit_only) continue;
      std::vector<BlockLevel> block;
      for (const lanczos::Level& l : spectrum.levels)
        if (l.block == static_cast<int>(b)) block.push_back({l.energy, l.bound, l.vector});
      for (const BlockLevel& l : block) given.push_back(l);
      for (LabelledLevel& l : labeller.label(*bases[b], block, *operators[b], team)) levels.push_back(std::move(l));
    }
    for (const LabelledLevel& l : levels)
      if (l.j == 0 && !l.label.parent.uncertain()) origins.push_back({l.label.parent.quanta(), l.energy});
    check_labels(levels, origins, top);
    std::stable_sort(levels.begin(), levels.end(),
                     [](const LabelledLevel& a, const LabelledLevel& b) { return a.energy < b.energy; });
  }
  double above(const LabelledLevel& l) const { return cm1(l.energy - spectrum.lowest); }
};

const std::vector<int> kJ07 = kShort ? std::vector<int>{0, 1, 2, 3} : std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7};

const LabelledRun& default_grid_run() {
  static const LabelledRun run(rovib::Masses::water(), true, Grid{}, kJ07, 4000.0);
  return run;
}

// A label of the per-k rule that the labeller changes, and why.
struct Changed {
  int j, parity;
  double above_cm1;
  Quanta parent;
  int ka, kc;
};

// Water's J = 0 .. 7 to 4000 cm-1 on the default grid: the levels are the
// program's (energies to its 6 decimals); every label of the per-k rule is
// kept except three, none is marked, and each level's exchange class is its
// label's, +-1 to 1e-10, so that no vector is rotated (the outputs keep their
// bytes but for the labels' columns). The per-k rule marked 15 levels weight
// or mixed, among them (020) 5_05/5_15 at 0.48/0.46, whose density is a clean
// (020): in the bend frame they hold 0.98 of it.
// The changes, all J = 7 parity -: the levels at 3738.62 and 3739.52 cm-1,
// labelled (030) 7_07/7_17 by the per-k rule (marked weight mixed), are
// (020) 7_07/7_17: (030) has its J = 0 level at 4666 cm-1, above both and
// above the limit (the displacement of issue 29.1), and 3738.62 is (020)'s
// origin 3151.50 plus (000)'s 7_07 term 586.5; the (020) level at 3967.59,
// then 7_07, is 7_25 (the per-k rule's ranks were two places off).
TEST(RotationalLabelsRun, TheLabelsOfJZeroToSevenOnTheDefaultGrid) {
  const LabelledRun& run = default_grid_run();
  // clang-format off
  const Changed changed[] = {
      {7, -1, 3738.617184, {0, 2, 0}, 0, 7},
      {7, -1, 3739.524026, {0, 2, 0}, 1, 7},
      {7, -1, 3967.587498, {0, 2, 0}, 2, 5},
  };
  // clang-format on
  std::ifstream in(std::string(ASSIGNMENT_TEST_DATA) + "/h2o_J0-7_4000_labels.txt");
  ASSERT_TRUE(in.good());
  std::size_t l = 0, kept = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream f(line);
    int j = 0, v1 = 0, v2 = 0, v3 = 0, ka = 0, kc = 0;
    std::string parity, reasons;
    double above = 0;
    f >> j >> parity >> v1 >> v2 >> v3 >> ka >> kc >> above >> reasons;
    if (std::find(kJ07.begin(), kJ07.end(), j) == kJ07.end()) continue;
    ASSERT_LT(l, run.levels.size());
    const LabelledLevel& got = run.levels[l++];
    SCOPED_TRACE(text(got));
    EXPECT_EQ(got.j, j);
    EXPECT_EQ(got.parity, parity == "+" ? 1 : -1);
    EXPECT_NEAR(run.above(got), above, 1.5e-6);
    EXPECT_FALSE(got.label.parent.uncertain());
    EXPECT_GT(got.label.parent.weight, 0.85);
    EXPECT_TRUE(got.vector.empty()) << "rotated";
    EXPECT_NEAR(std::abs(got.exchange_value), 1.0, 1e-10);
    EXPECT_EQ(got.exchange, exchange_character(got.label.parent.quanta(), got.label.ka, got.label.kc));
    const auto c = std::find_if(std::begin(changed), std::end(changed),
                                [&](const Changed& x) { return x.j == j && std::abs(x.above_cm1 - above) < 1e-5; });
    const Quanta want = c == std::end(changed) ? Quanta{v1, v2, v3} : c->parent;
    EXPECT_EQ(got.label.parent.quanta(), want);
    EXPECT_EQ(got.label.ka, c == std::end(changed) ? ka : c->ka);
    EXPECT_EQ(got.label.kc, c == std::end(changed) ? kc : c->kc);
    if (c == std::end(changed)) ++kept;
  }
  EXPECT_EQ(l, run.levels.size());
  EXPECT_EQ(kept + (kShort ? 0 : std::size(changed)), run.levels.size());
}

// Issue 29.1's fault made by hand: the two lowest levels of (020) at J = 7
// parity - handed to (030), whose J = 0 level lies above the limit, and the
// pairs assigned again by rank. Every label the fault changes is marked: the
// two handed over as displaced, the rest of (020)'s stack by its order. Without
// band origins (030)'s two levels form a stack the checks cannot fault, and
// (020)'s are still marked.
TEST(RotationalLabelsRun, ADisplacementIsCaught) {
  if (kShort) GTEST_SKIP() << "needs J = 7";
  const LabelledRun& run = default_grid_run();
  for (const bool with_origins : {true, false}) {
    SCOPED_TRACE(with_origins ? "with band origins" : "without");
    std::vector<LabelledLevel> levels;
    for (const LabelledLevel& l : run.levels) {
      levels.push_back(l);
      levels.back().vector.clear();
      levels.back().label.parent.reasons = 0;
    }
    std::vector<LabelledLevel> block;
    std::vector<std::size_t> at;
    for (std::size_t l = 0; l < levels.size(); ++l)
      if (levels[l].j == 7 && levels[l].parity == -1) {
        block.push_back(levels[l]);
        at.push_back(l);
      }
    int handed = 0;
    for (LabelledLevel& l : block)
      if (l.label.parent.quanta() == Quanta{0, 2, 0} && handed < 2) {
        l.label.parent.v2 = 3;
        ++handed;
      }
    ASSERT_EQ(handed, 2);
    assign_pairs(block);
    for (std::size_t i = 0; i < block.size(); ++i) levels[at[i]] = block[i];
    const std::vector<BandOrigin> none;
    check_labels(levels, with_origins ? std::span<const BandOrigin>(run.origins) : none, run.top);
    int wrong = 0;
    for (std::size_t l = 0; l < levels.size(); ++l) {
      const RotationalLabel& right = run.levels[l].label;
      const RotationalLabel& got = levels[l].label;
      const bool same = got.parent.quanta() == right.parent.quanta() && got.ka == right.ka && got.kc == right.kc;
      if (same) continue;
      ++wrong;
      if (with_origins || got.parent.v2 == 2) {
        EXPECT_TRUE(got.parent.uncertain()) << "certain but wrong: " << text(levels[l]);
      }
      if (with_origins && got.parent.v2 == 3) {
        EXPECT_TRUE(got.parent.reasons & kReasonDisplaced) << text(levels[l]);
      }
    }
    EXPECT_GE(wrong, 3);
  }
}

// J = 10, 15, 20 on a reduced grid (16 radial points, 30 angular points per
// projection) to 6000 cm-1: every level's class is its label's, the classes
// +-1 to 1e-7 (rotated clusters included; 30 points hold the exchange at
// J = 20 only to 1e-8), and the ground state's stack of
// each J holds its places from Ka - Kc = -J up, certain, in the top's order.
TEST(RotationalLabelsRun, HighJOnAReducedGrid) {
  if (kShort) GTEST_SKIP() << "J = 10, 15, 20";
  const LabelledRun run(rovib::Masses::water(), true, Grid{16, 30}, {10, 15, 20}, 6000.0);
  ASSERT_TRUE(run.spectrum.converged());
  for (const int j : {10, 15, 20}) {
    SCOPED_TRACE("J " + std::to_string(j));
    std::vector<const LabelledLevel*> ground;
    for (const LabelledLevel& l : run.levels) {
      if (l.j != j) continue;
      SCOPED_TRACE(text(l));
      EXPECT_NEAR(std::abs(l.exchange_value), 1.0, 1e-7);
      EXPECT_EQ(l.exchange, exchange_character(l.label.parent.quanta(), l.label.ka, l.label.kc));
      if (l.label.parent.quanta() == Quanta{0, 0, 0}) ground.push_back(&l);
    }
    ASSERT_GE(ground.size(), 6u);
    std::vector<int> taus;
    for (const LabelledLevel* l : ground) {
      EXPECT_FALSE(l->label.parent.uncertain()) << text(*l);
      taus.push_back(l->label.ka - l->label.kc);
    }
    std::sort(taus.begin(), taus.end());
    for (std::size_t i = 0; i < taus.size(); ++i) EXPECT_EQ(taus[i], -j + static_cast<int>(i));
  }
}

// The J = 20 (000) pair 20_0,20 / 20_1,20 of parity +, 1e-5 cm-1 apart: the
// solver reports it as one level (its copies merge within 1e-4 cm-1) whose
// vector is a mixture of the two classes; the labeller gives two levels, each
// of one class to 1e-12, with their labels. 10 radial points and 40 angular
// points per projection: a basis closed under the exchange at J = 20.
TEST(RotationalLabelsRun, TheMergedPairOfJTwentySplitsIntoItsClasses) {
  const LabelledRun run(rovib::Masses::water(), true, Grid{10, 40}, {20}, 4100.0);
  ASSERT_EQ(run.given.size(), 1u);
  ASSERT_EQ(run.levels.size(), 2u);
  const rovib::RotationalBasis& basis = *run.bases[1];
  rovib::ExchangeOperator p12(basis);
  parallel::ThreadTeam team(2);
  const double mixed = p12.form(run.given[0].vector, run.given[0].vector, team);
  ASSERT_LT(std::abs(mixed), 0.999) << "the solver's vector is already pure: nothing to split";
  const int classes[] = {1, -1};
  for (int i = 0; i < 2; ++i) {
    const LabelledLevel& l = run.levels[i];
    SCOPED_TRACE(text(l));
    EXPECT_EQ(l.vector.size(), static_cast<std::size_t>(basis.dim()));
    EXPECT_NEAR(p12.form(l.vector, l.vector, team), classes[i], 1e-12);
    EXPECT_EQ(l.exchange, classes[i]);
    EXPECT_EQ(l.label.parent.quanta(), (Quanta{0, 0, 0}));
    EXPECT_EQ(l.label.ka, i);
    EXPECT_EQ(l.label.kc, 20);
    EXPECT_FALSE(l.label.parent.uncertain());
    EXPECT_NEAR(l.energy, run.given[0].energy, 1e-9);
  }
  EXPECT_GT(run.levels[1].energy, run.levels[0].energy);
  EXPECT_LT(cm1(run.levels[1].energy - run.levels[0].energy), 1e-4);
  double overlap = 0.0;
  for (int e = 0; e < basis.dim(); ++e) overlap += run.levels[0].vector[e] * run.levels[1].vector[e];
  EXPECT_NEAR(overlap, 0.0, 1e-12);
}

// HDO (no exchange symmetry; the frame turned by f = 0.65 of the angle),
// J = 0 .. 7 to 4000 cm-1 on a reduced grid: no level is marked, so each lies
// above its parent's J = 0 level and every stack passes the checks. (The per-k
// rule labels the (010) stack of J = 7 parity - two places off, certain.)
TEST(RotationalLabelsRun, HdoPassesTheSameChecks) {
  const rovib::Isotopologue* hdo = rovib::find_isotopologue("HDO");
  ASSERT_NE(hdo, nullptr);
  const LabelledRun run(hdo->masses(), false, Grid{20, 30}, kJ07, 4000.0);
  ASSERT_GE(run.levels.size(), kShort ? 50u : 250u);
  for (const LabelledLevel& l : run.levels) {
    SCOPED_TRACE(text(l));
    EXPECT_EQ(l.exchange, 0);
    EXPECT_FALSE(l.label.parent.uncertain());
  }
}

// The bend frame at J = 0 turns nothing: its weights are those of the J = 0
// products in the J = 0 basis (zero_order.h).
TEST(BendFrame, AtJZeroTheWeightsOfTheJZeroProducts) {
  const LabelledRun& run = default_grid_run();
  const rovib::RotationalBasis& ground = *run.bases[0];
  const int n = ground.n(), m = ground.nr1() * ground.nr2();
  std::vector<double> gsum(m);
  for (int i = 0; i < ground.nr1(); ++i)
    for (int j = 0; j < ground.nr2(); ++j) gsum[i * ground.nr2() + j] = ground.g1()[i] + ground.g2()[j];
  const BendSet bend = bend_states(run.stretch, {n, ground.angular().t(0), ground.v(0), gsum});
  const std::vector<int> states = {0, 1, 2, 3, 4, 5};
  const ProjectionBases bases(n, 0);
  const BendFrame frame(bases, gauss_legendre(n), 0, 0, 0.5, bend, states, n);
  std::vector<double> w(states.size() * n), want(states.size() * n), work(frame.work_size()), scratch(n);
  for (const LabelledLevel& l : run.levels) {
    if (l.j != 0) continue;
    const std::span<const double> psi = run.given[l.source].vector;
    frame.weights(run.stretch, psi, w, work);
    weights(run.stretch, bend, states, psi, want, scratch);
    double total = 0.0;
    for (std::size_t i = 0; i < w.size(); ++i) {
      EXPECT_NEAR(w[i], want[i], 1e-12);
      total += w[i];
    }
    EXPECT_LE(total, 1.0 + 1e-12);
  }
}

}  // namespace
}  // namespace wexla::assignment
