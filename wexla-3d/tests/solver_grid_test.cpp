// The solver on a small real grid: the Lanczos levels and vectors of both
// blocks equal the dense diagonalisation of the same block Hamiltonians, and
// the thread count of the action changes no bit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "dvr/tql.h"
#include "lanczos/solver.h"
#include "parallel/thread_team.h"
#include "potential/bdata.h"
#include "rovib/basis.h"
#include "rovib/block_hamiltonian.h"

namespace wexla {
namespace {

constexpr double kCm1 = kAutocm;

const rovib::Basis& small_basis() {
  static const rovib::Basis basis = [] {
    complete_bdata();
    rovib::BasisParameters p;
    p.nr_primitive = 40;
    p.nr = 8;
    p.nx = 9;
    return rovib::Basis(p);
  }();
  return basis;
}

// Eigenvalues (ascending) and eigenvectors (columns) of the operator's dense matrix.
void dense_spectrum(lanczos::BlockOperator& op, std::vector<double>& w, std::vector<double>& z) {
  const int n = op.dim();
  z.assign(static_cast<std::size_t>(n) * n, 0.0);
  std::vector<double> unit(n, 0.0);
  for (int c = 0; c < n; ++c) {
    unit[c] = 1.0;
    op.apply(unit, std::span<double>(z).subspan(static_cast<std::size_t>(c) * n, n));
    unit[c] = 0.0;
  }
  w.assign(n, 0.0);
  std::vector<double> e(n);
  tql(n, n, z, w, e);
}

TEST(SolverOnTheGrid, LanczosLevelsAreTheDenseLevelsOfBothBlocks) {
  const rovib::Basis& basis = small_basis();
  rovib::BlockHamiltonian a1(basis, rovib::Block::a1, 1), b2(basis, rovib::Block::b2, 1);
  lanczos::Settings s;
  s.limit_cm1 = 12000.0;
  const lanczos::Spectrum sp = lanczos::solve_spectrum(a1, b2, s);
  ASSERT_TRUE(sp.converged());

  std::vector<double> wa, za, wb, zb;
  dense_spectrum(a1, wa, za);
  dense_spectrum(b2, wb, zb);
  EXPECT_NEAR(sp.lowest * kCm1, wa[0] * kCm1, 1e-5);
  std::vector<const lanczos::Level*> la, lb;
  for (const lanczos::Level& lv : sp.levels) (lv.block == 0 ? la : lb).push_back(&lv);
  const struct {
    std::vector<const lanczos::Level*>& levels;
    std::vector<double>& w;
    std::vector<double>& z;
    int n;
  } blocks[] = {{la, wa, za, a1.dim()}, {lb, wb, zb, b2.dim()}};
  for (const auto& b : blocks) {
    int below = 0;
    while (below < b.n && b.w[below] < sp.limit) ++below;
    ASSERT_GT(below, 3);
    ASSERT_EQ(b.levels.size(), static_cast<std::size_t>(below));
    for (int l = 0; l < below; ++l) {
      const lanczos::Level& lv = *b.levels[l];
      // tql is good to about 1e-12 of the matrix norm.
      EXPECT_NEAR(lv.energy * kCm1, b.w[l] * kCm1, 1e-5) << "block " << lv.block << " level " << l + 1;
      double dot = 0.0;
      for (int i = 0; i < b.n; ++i) dot += lv.vector[i] * b.z[static_cast<std::size_t>(l) * b.n + i];
      EXPECT_GT(std::fabs(dot), 1.0 - 1e-9) << "block " << lv.block << " level " << l + 1;
    }
  }
}

TEST(SolverOnTheGrid, ThreadCountChangesNoBit) {
  const rovib::Basis& basis = small_basis();
  lanczos::Spectrum runs[2];
  const int threads[2] = {1, 3};
  for (int t = 0; t < 2; ++t) {
    rovib::BlockHamiltonian a1(basis, rovib::Block::a1, threads[t]), b2(basis, rovib::Block::b2, threads[t]);
    runs[t] = lanczos::solve_spectrum(a1, b2, lanczos::Settings{});
  }
  ASSERT_EQ(runs[0].levels.size(), runs[1].levels.size());
  for (std::size_t l = 0; l < runs[0].levels.size(); ++l) {
    const lanczos::Level& x = runs[0].levels[l];
    const lanczos::Level& y = runs[1].levels[l];
    EXPECT_EQ(std::memcmp(&x.energy, &y.energy, sizeof(double)), 0) << l;
    EXPECT_EQ(std::memcmp(&x.bound, &y.bound, sizeof(double)), 0) << l;
    ASSERT_EQ(x.vector.size(), y.vector.size());
    EXPECT_EQ(std::memcmp(x.vector.data(), y.vector.data(), x.vector.size() * sizeof(double)), 0) << l;
  }
  for (int b = 0; b < 2; ++b) EXPECT_EQ(runs[0].runs[b].steps, runs[1].runs[b].steps);
}

bool same_bits(double x, double y) { return std::memcmp(&x, &y, sizeof(double)) == 0; }

// Everything a run reports but the seconds, bit for bit.
void expect_same_run(const lanczos::Spectrum& want, const lanczos::Spectrum& got, const char* name) {
  EXPECT_TRUE(same_bits(want.lowest, got.lowest)) << name;
  EXPECT_TRUE(same_bits(want.limit, got.limit)) << name;
  for (int b = 0; b < 2; ++b) {
    const lanczos::BlockRun& x = want.runs[b];
    const lanczos::BlockRun& y = got.runs[b];
    EXPECT_EQ(x.block, y.block) << name << " run " << b;
    EXPECT_EQ(x.steps, y.steps) << name << " run " << b;
    EXPECT_EQ(x.matvecs, y.matvecs) << name << " run " << b;
    EXPECT_EQ(x.second_pass, y.second_pass) << name << " run " << b;
    EXPECT_EQ(x.converged, y.converged) << name << " run " << b;
    EXPECT_EQ(x.levels, y.levels) << name << " run " << b;
  }
  ASSERT_EQ(want.levels.size(), got.levels.size()) << name;
  for (std::size_t l = 0; l < want.levels.size(); ++l) {
    const lanczos::Level& x = want.levels[l];
    const lanczos::Level& y = got.levels[l];
    EXPECT_EQ(x.block, y.block) << name << " level " << l;
    EXPECT_TRUE(same_bits(x.energy, y.energy)) << name << " level " << l;
    EXPECT_TRUE(same_bits(x.bound, y.bound)) << name << " level " << l;
    EXPECT_EQ(x.copies, y.copies) << name << " level " << l;
    ASSERT_EQ(x.vector.size(), y.vector.size()) << name << " level " << l;
    EXPECT_EQ(std::memcmp(x.vector.data(), y.vector.data(), x.vector.size() * sizeof(double)), 0)
        << name << " level " << l;
  }
}

// The blocks at the same time, B2's checks waiting for A1's limit, give the
// run of the blocks one after the other on one thread, bit for bit: whether A1
// ends first (a low limit) or B2 has to wait (the default limit), with the
// Ritz vectors on the teams or not, from kept vectors or a second pass, and
// when the step cap ends both blocks before they converge, with the kept
// vectors' pages brought in by helpers or not.
TEST(SolverOnTheGrid, BlocksAtTheSameTimeGiveTheRunOfOneAfterTheOther) {
  const struct Case {
    const char* name;
    int a1_threads, b2_threads;
    bool ritz_on_teams;
    bool page_ahead;
    double limit_cm1;
    int store_mb;
    int max_steps;
  } cases[] = {
      {"one thread each", 1, 1, false, false, 12000.0, 512, 20000},
      {"teams of 2 and 3, Ritz vectors on them", 2, 3, true, false, 12000.0, 512, 20000},
      {"pages brought in ahead", 1, 1, false, true, 12000.0, 512, 20000},
      {"low limit: A1 ends first", 1, 2, true, true, 2500.0, 512, 20000},
      {"second pass for the vectors", 2, 1, true, true, 12000.0, 0, 20000},
      {"step cap before convergence", 1, 1, false, true, 12000.0, 512, 60},
  };
  const rovib::Basis& basis = small_basis();
  for (const Case& c : cases) {
    lanczos::Settings s;
    s.limit_cm1 = c.limit_cm1;
    s.store_mb = c.store_mb;
    s.max_steps = c.max_steps;
    rovib::BlockHamiltonian a1(basis, rovib::Block::a1, 1), b2(basis, rovib::Block::b2, 1);
    const lanczos::Spectrum want = lanczos::solve_spectrum(a1, b2, s);
    if (c.max_steps < 20000) {
      EXPECT_FALSE(want.converged()) << c.name;
    }
    parallel::ThreadTeam a1_team(c.a1_threads), b2_team(c.b2_threads);
    rovib::BlockHamiltonian a1_together(basis, rovib::Block::a1, a1_team),
        b2_together(basis, rovib::Block::b2, b2_team);
    s.blocks_together = true;
    s.page_ahead = c.page_ahead;
    if (c.ritz_on_teams) s.teams = {&a1_team, &b2_team};
    for (int repeat = 0; repeat < 3; ++repeat) {
      const lanczos::Spectrum got = lanczos::solve_spectrum(a1_together, b2_together, s);
      expect_same_run(want, got, c.name);
    }
  }
}

// One team serves both blocks one after the other (the operators and the Ritz
// vectors), with the same bits as a team per operator.
TEST(SolverOnTheGrid, OneTeamForBothBlocksChangesNoBit) {
  const rovib::Basis& basis = small_basis();
  rovib::BlockHamiltonian a1(basis, rovib::Block::a1, 1), b2(basis, rovib::Block::b2, 1);
  const lanczos::Spectrum want = lanczos::solve_spectrum(a1, b2, lanczos::Settings{});
  parallel::ThreadTeam team(4);
  rovib::BlockHamiltonian a1_shared(basis, rovib::Block::a1, team), b2_shared(basis, rovib::Block::b2, team);
  lanczos::Settings s;
  s.teams = {&team, &team};
  expect_same_run(want, lanczos::solve_spectrum(a1_shared, b2_shared, s), "one team of 4");
}

}  // namespace
}  // namespace wexla
