// The problem layer: the list of blocks each kind of problem makes (keys,
// seeds, dimensions known before anything is built, the blocks for the limit
// only), the map of a block's vectors to the full grid, and the labels of the
// blocks made one by one, side by side, against the rule applied to all the
// levels at once.
#include "problem/problem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "assignment/normal_modes.h"
#include "potential/bdata.h"
#include "potential/constants.h"
#include "problem/labels.h"
#include "problem/memory.h"
#include "problem/solve.h"

namespace wexla::problem {
namespace {

// A grid small enough to build every block of J up to 3 in a moment.
rovib::MoleculeGrid small_grid(int nr2) {
  rovib::MoleculeGrid g;
  g.basis.nr_primitive = 30;
  g.basis.nr = 6;
  g.basis.nx = 6;
  g.nr2 = nr2;
  return g;
}

Definition definition(const char* molecule, std::vector<int> js, int nr2 = 6) {
  return {*rovib::find_isotopologue(molecule), small_grid(nr2), std::move(js)};
}

TEST(Problem, EachKindMakesItsBlocksInTheSolversOrder) {
  struct Expected {
    std::string text;
    int kmin;
    bool listed;
  };
  const struct {
    const char* what;
    Definition d;
    Kind kind;
    std::vector<Expected> blocks;
  } cases[] = {
      {"water at J = 0", definition("H2O", {}), Kind::half_grids, {{"A1", 0, true}, {"B2", 0, true}}},
      // One grid for both distances whatever nr2 says.
      {"D2O at J = 0", definition("D2O", {}, 4), Kind::half_grids, {{"A1", 0, true}, {"B2", 0, true}}},
      {"HDO at J = 0", definition("HDO", {}, 5), Kind::full_grid, {{"A'", 0, true}}},
      {"water, J = 0-2",
       definition("H2O", {0, 1, 2}),
       Kind::rotational,
       {{"J = 0, parity +", 0, true},
        {"J = 1, parity +", 1, true},
        {"J = 1, parity -", 0, true},
        {"J = 2, parity +", 0, true},
        {"J = 2, parity -", 1, true}}},
      // Without J = 0 listed its + block still fixes the limit.
      {"HDO, J = 1,3",
       definition("HDO", {1, 3}, 5),
       Kind::rotational,
       {{"J = 0, parity +", 0, false},
        {"J = 1, parity +", 1, true},
        {"J = 1, parity -", 0, true},
        {"J = 3, parity +", 1, true},
        {"J = 3, parity -", 0, true}}},
  };
  complete_bdata();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(kind_of(c.d), c.kind);
    Problem p(c.d);
    ASSERT_EQ(p.kind(), c.kind);
    ASSERT_EQ(p.blocks().size(), c.blocks.size());
    const ProductGridShape grid = p.product_grid();
    EXPECT_EQ(grid.n2, c.d.molecule.symmetric() ? grid.n1 : c.d.grid.nr2);
    for (std::size_t b = 0; b < c.blocks.size(); ++b) {
      const Block& block = p.blocks()[b];
      EXPECT_EQ(block_text(block.key), c.blocks[b].text) << b;
      EXPECT_EQ(block.kmin, c.blocks[b].kmin) << b;
      EXPECT_EQ(block.listed, c.blocks[b].listed) << b;
      EXPECT_EQ(block.seed, b + 1);
      // The dimension known before the block is built is its operator's.
      const int before = block.dim;
      EXPECT_EQ(p.op(static_cast<int>(b)).dim(), before) << b;
      if (c.kind == Kind::rotational) {
        EXPECT_EQ(before, block.projections() * static_cast<int>(grid.size()));
      }
    }
  }
}

// A half-grid block's vector is its pair functions unpacked on the full grid;
// a full-grid block's is its own.
TEST(Problem, VectorsMapToTheFullProductGrid) {
  complete_bdata();
  Problem water(definition("H2O", {}));
  const rovib::Basis& basis = water.half_basis();
  for (int b = 0; b < 2; ++b) {
    std::vector<double> v(static_cast<std::size_t>(water.blocks()[b].dim));
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = 0.25 + static_cast<double>(i % 7) - 3.0;
    std::vector<double> full(water.product_grid().size()), want(full.size());
    water.to_full_grid(b, v, full);
    basis.unpack(b == 0 ? rovib::Block::a1 : rovib::Block::b2, v, want);
    EXPECT_EQ(full, want) << b;
  }
  Problem hdo(definition("HDO", {}, 5));
  std::vector<double> v(static_cast<std::size_t>(hdo.blocks()[0].dim));
  for (std::size_t i = 0; i < v.size(); ++i) v[i] = static_cast<double>(i);
  std::vector<double> full(v.size());
  hdo.to_full_grid(0, v, full);
  EXPECT_EQ(full, v);
}

// A (J = 0, +) block run for the limit only reports no level: its levels'
// vectors leave the estimate, the rest stays.
TEST(Problem, TheMemoryEstimateFollowsTheBlocks) {
  const Problem with_zero(definition("H2O", {0, 1}));
  const Problem without(definition("H2O", {1}));
  const MemoryEstimate a = memory_estimate(with_zero, 2000, std::nullopt);
  const MemoryEstimate b = memory_estimate(without, 2000, std::nullopt);
  EXPECT_LT(b.level_bytes, a.level_bytes);
  EXPECT_EQ(b.grid_bytes, a.grid_bytes);
  // Twice the J: more projections, more of everything.
  const MemoryEstimate c = memory_estimate(Problem(definition("H2O", {0, 2})), 2000, std::nullopt);
  EXPECT_GT(c.grid_bytes, a.grid_bytes);
  EXPECT_GT(c.level_bytes, a.level_bytes);
}

bool same_label(const assignment::Label& a, const assignment::Label& b) {
  return a.quanta() == b.quanta() && a.reasons == b.reasons &&
         std::memcmp(&a.weight, &b.weight, sizeof a.weight) == 0 &&
         std::memcmp(&a.weight2, &b.weight2, sizeof a.weight2) == 0 && a.second == b.second;
}

// The blocks labelled one by one, on one thread or side by side, give the
// labels of the rule applied to every level of the run at once, bit for bit.
TEST(Labeller, BlocksLabelledSideBySideAreTheRuleOnAllLevels) {
  complete_bdata();
  rovib::MoleculeGrid grid = small_grid(0);
  grid.basis.nr = 8;
  grid.basis.nr_primitive = 40;
  grid.basis.nx = 9;
  Problem water({*rovib::find_isotopologue("H2O"), grid, {}});
  lanczos::Settings s;
  const double limit_cm1 = 8000.0;
  s.limit = limit_cm1 / kAutocm;
  const lanczos::Spectrum spectrum = solve(water, s, 1);
  ASSERT_GE(spectrum.levels.size(), 8u);
  const double limit = limit_cm1 / kAutocm;

  std::vector<assignment::LevelVector> all;
  for (const lanczos::Level& l : spectrum.levels)
    all.push_back({l.block == 0 ? rovib::Block::a1 : rovib::Block::b2, l.energy, l.vector});
  const std::vector<assignment::Label> want =
      assignment::assign_labels(water.half_basis(), all, limit, assignment::surface_of(water.masses()));

  const Labeller labeller(water, spectrum.levels.front().energy, limit);
  const rovib::RotationalBasis* const half_grids[] = {nullptr, nullptr};
  for (const int threads : {1, 2, 5}) {
    SCOPED_TRACE(threads);
    std::vector<lanczos::Level> levels = spectrum.levels;
    const std::vector<assignment::LabelledLevel> got = label_levels(labeller, levels, {}, 0, half_grids, {}, threads);
    ASSERT_EQ(got.size(), want.size());
    ASSERT_EQ(levels.size(), want.size());
    for (std::size_t l = 0; l < got.size(); ++l) {
      EXPECT_TRUE(same_label(got[l].label.parent, want[l])) << l;
      EXPECT_EQ(got[l].label.ka, 0);
      EXPECT_EQ(got[l].label.kc, 0);
      EXPECT_EQ(std::memcmp(&levels[l].energy, &spectrum.levels[l].energy, sizeof levels[l].energy), 0);
      EXPECT_TRUE(levels[l].vector == spectrum.levels[l].vector);
    }
  }
}

// A rotational run's labels (classes from the vectors, rotated clusters, the
// checks of the whole run) are the same bits for any number of threads, and
// the labelled levels replace the solver's one for one where none is split.
TEST(Labeller, RotationalLabelsTheSameBitsForEveryThreadCount) {
  complete_bdata();
  rovib::MoleculeGrid grid = small_grid(0);
  grid.basis.nr = 8;
  grid.basis.nr_primitive = 40;
  grid.basis.nx = 16;
  Problem water({*rovib::find_isotopologue("H2O"), grid, {0, 1, 2}});
  lanczos::Settings s;
  const double limit = 5000.0 / kAutocm;
  s.limit = limit;
  const lanczos::Spectrum spectrum = solve(water, s, 2);
  ASSERT_GE(spectrum.levels.size(), 10u);
  const Labeller labeller(water, spectrum.lowest, limit);
  const int blocks = static_cast<int>(water.blocks().size());
  std::vector<std::shared_ptr<const rovib::RotationalBasis>> kept;
  std::vector<const rovib::RotationalBasis*> bases;
  std::vector<lanczos::BlockOperator*> operators;
  for (int b = 0; b < blocks; ++b) {
    kept.push_back(water.shared_basis(b));
    bases.push_back(kept.back().get());
    operators.push_back(&water.op(b));
  }
  const auto labelled = [&](int threads, std::vector<lanczos::Level>& levels, std::vector<lanczos::BlockRun>& runs) {
    levels = spectrum.levels;
    runs = spectrum.runs;
    return label_levels(labeller, levels, runs, 0, bases, operators, threads);
  };
  std::vector<lanczos::Level> one_levels;
  std::vector<lanczos::BlockRun> one_runs;
  const std::vector<assignment::LabelledLevel> one = labelled(1, one_levels, one_runs);
  ASSERT_EQ(one.size(), one_levels.size());
  int counted = 0;
  for (const lanczos::BlockRun& r : one_runs) counted += r.levels;
  EXPECT_EQ(counted, static_cast<int>(one.size()));
  for (std::size_t l = 0; l < one.size(); ++l) {
    SCOPED_TRACE(l);
    EXPECT_EQ(std::memcmp(&one_levels[l].energy, &one[l].energy, sizeof one[l].energy), 0);
    if (one.size() == spectrum.levels.size()) {
      EXPECT_EQ(one_levels[l].block, spectrum.levels[l].block);
    }
  }
  for (const int threads : {2, 5}) {
    SCOPED_TRACE(threads);
    std::vector<lanczos::Level> levels;
    std::vector<lanczos::BlockRun> runs;
    const std::vector<assignment::LabelledLevel> got = labelled(threads, levels, runs);
    ASSERT_EQ(got.size(), one.size());
    for (std::size_t l = 0; l < got.size(); ++l) {
      const assignment::LabelledLevel &a = got[l], &b = one[l];
      EXPECT_TRUE(same_label(a.label.parent, b.label.parent)) << l;
      EXPECT_EQ(a.label.ka, b.label.ka);
      EXPECT_EQ(a.label.kc, b.label.kc);
      EXPECT_EQ(a.exchange, b.exchange);
      EXPECT_EQ(std::memcmp(&a.exchange_value, &b.exchange_value, sizeof a.exchange_value), 0);
      EXPECT_EQ(std::memcmp(&levels[l].energy, &one_levels[l].energy, sizeof a.energy), 0);
      EXPECT_TRUE(levels[l].vector == one_levels[l].vector);
    }
  }
}

}  // namespace
}  // namespace wexla::problem
