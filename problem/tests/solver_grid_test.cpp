// The solver on a small real grid: the Lanczos levels and vectors of both
// blocks equal the dense diagonalisation of the same block Hamiltonians, and
// the thread count of the action changes no bit, for the J = 0 blocks and
// for rotational blocks of several (J, parity) side by side.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "dvr/tql.h"
#include "lanczos/solver.h"
#include "parallel/thread_team.h"
#include "potential/bdata.h"
#include "rovib/angular_blocks.h"
#include "rovib/basis.h"
#include "rovib/block_hamiltonian.h"
#include "rovib/masses.h"
#include "rovib/potential.h"
#include "rovib/radial_grid.h"
#include "rovib/rotational_basis.h"
#include "rovib/rotational_hamiltonian.h"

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
    return rovib::Basis(p, rovib::Masses::water());
  }();
  return basis;
}

// The program's problem: A1 (seed 1) fixes the limit, B2 (seed 2).
lanczos::Spectrum solve(rovib::BlockHamiltonian& a1, rovib::BlockHamiltonian& b2, const lanczos::Settings& s) {
  const lanczos::Block blocks[] = {{&a1, 1, false}, {&b2, 2, false}};
  return lanczos::solve_spectrum(blocks, s);
}

// Eigenvalues (ascending) and eigenvectors (columns) of the operator's dense matrix.
void dense_spectrum(lanczos::BlockOperator& op, std::vector<double>& w, std::vector<double>& z) {
  const int n = op.dim();
  z.assign(static_cast<std::size_t>(n) * n, 0.0);
  std::vector<double> unit(n, 0.0);
  parallel::ThreadTeam team(1);
  for (int c = 0; c < n; ++c) {
    unit[c] = 1.0;
    op.apply(unit, std::span<double>(z).subspan(static_cast<std::size_t>(c) * n, n), team);
    unit[c] = 0.0;
  }
  w.assign(n, 0.0);
  std::vector<double> e(n);
  tql(n, n, z, w, e);
}

TEST(SolverOnTheGrid, LanczosLevelsAreTheDenseLevelsOfBothBlocks) {
  const rovib::Basis& basis = small_basis();
  rovib::BlockHamiltonian a1(basis, rovib::Block::a1), b2(basis, rovib::Block::b2);
  lanczos::Settings s;
  s.limit = 12000.0 / kCm1;
  const lanczos::Spectrum sp = solve(a1, b2, s);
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
    rovib::BlockHamiltonian a1(basis, rovib::Block::a1), b2(basis, rovib::Block::b2);
    lanczos::Settings s;
    s.limit = 12000.0 / kCm1;
    s.threads = threads[t];
    runs[t] = solve(a1, b2, s);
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
  ASSERT_EQ(want.runs.size(), got.runs.size()) << name;
  for (std::size_t b = 0; b < want.runs.size(); ++b) {
    const lanczos::BlockRun& x = want.runs[b];
    const lanczos::BlockRun& y = got.runs[b];
    EXPECT_EQ(x.block, y.block) << name << " run " << b;
    EXPECT_EQ(x.steps, y.steps) << name << " run " << b;
    EXPECT_EQ(x.matvecs, y.matvecs) << name << " run " << b;
    EXPECT_EQ(x.second_pass, y.second_pass) << name << " run " << b;
    EXPECT_EQ(x.kept, y.kept) << name << " run " << b;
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
// ends first (a low limit) or B2 has to wait (the default limit), on teams of
// several threads, from kept vectors, a second pass resumed after a few kept
// ones or a second pass from the start, and when the step cap ends both
// blocks before they converge, with the kept vectors' pages brought in by
// helpers or not.
TEST(SolverOnTheGrid, BlocksAtTheSameTimeGiveTheRunOfOneAfterTheOther) {
  const struct Case {
    const char* name;
    int threads;
    bool page_ahead;
    double limit_cm1;
    int kept;  // Lanczos vectors each block may keep (its share of the budget)
    int max_steps;
  } cases[] = {
      {"one thread each", 2, false, 12000.0, 20000, 20000},
      {"teams of 2 and 3", 5, false, 12000.0, 20000, 20000},
      {"pages brought in ahead", 2, true, 12000.0, 20000, 20000},
      {"low limit: A1 ends first", 3, true, 2500.0, 20000, 20000},
      {"second pass for the vectors", 3, true, 12000.0, 0, 20000},
      {"second pass after 40 kept vectors", 2, false, 12000.0, 40, 20000},
      {"step cap before convergence", 2, true, 12000.0, 20000, 60},
  };
  const rovib::Basis& basis = small_basis();
  for (const Case& c : cases) {
    rovib::BlockHamiltonian a1(basis, rovib::Block::a1), b2(basis, rovib::Block::b2);
    lanczos::Settings s;
    s.limit = c.limit_cm1 / kCm1;
    // Shares in proportion to the dimensions: the same count of vectors for each block.
    s.kept_bytes = static_cast<std::size_t>(c.kept) * sizeof(double) * static_cast<std::size_t>(a1.dim() + b2.dim());
    s.max_steps = c.max_steps;
    const lanczos::Spectrum want = solve(a1, b2, s);
    if (c.max_steps < 20000) {
      EXPECT_FALSE(want.converged()) << c.name;
    }
    for (const lanczos::BlockRun& r : want.runs) {
      EXPECT_EQ(r.kept, std::min(c.kept, c.max_steps)) << c.name;
      EXPECT_EQ(r.second_pass, r.steps > c.kept) << c.name;
      EXPECT_EQ(r.matvecs, r.steps + (r.steps > c.kept ? r.steps - std::max(c.kept, 1) : 0)) << c.name;
    }
    s.threads = c.threads;
    s.page_ahead = c.page_ahead;
    for (int repeat = 0; repeat < 3; ++repeat) {
      const lanczos::Spectrum got = solve(a1, b2, s);
      expect_same_run(want, got, c.name);
    }
  }
}

// More blocks than slots: a slot's team serves its blocks one after the
// other, and a block's result is the same bits whichever slot takes it.
TEST(SolverOnTheGrid, SlotsServingSeveralBlocksChangeNoBit) {
  const rovib::Basis& basis = small_basis();
  rovib::BlockHamiltonian a1(basis, rovib::Block::a1), b2(basis, rovib::Block::b2);
  rovib::BlockHamiltonian a1_again(basis, rovib::Block::a1), b2_again(basis, rovib::Block::b2);
  const lanczos::Block blocks[] = {{&a1, 1, false}, {&b2, 2, false}, {&a1_again, 3, false}, {&b2_again, 4, false}};
  lanczos::Settings s;
  s.limit = 6000.0 / kCm1;
  const lanczos::Spectrum want = lanczos::solve_spectrum(blocks, s);
  ASSERT_EQ(want.runs.size(), 4u);
  for (const int threads : {2, 3, 6}) {
    s.threads = threads;
    expect_same_run(want, lanczos::solve_spectrum(blocks, s), threads == 2 ? "2 threads" : "3 or 6 threads");
  }
}

// The rotational blocks of several (J, parity) side by side, J = 0 fixing the
// limit: the same bits, levels, bounds, steps and vectors, whether one thread
// runs them one after the other or teams run them at the same time (a team's
// threads sharing each block's k blocks).
TEST(SolverOnTheGrid, RotationalBlocksSideBySideChangeNoBit) {
  complete_bdata();
  const rovib::Masses water = rovib::Masses::water();
  const rovib::RadialGrid r1 = rovib::sine_radial_grid(7, 1.0, 3.2, water.m1());
  const rovib::RadialGrid r3 = rovib::sine_radial_grid(7, 1.0, 3.2, water.m3());
  const struct { int J, p; } kinds[] = {{0, 0}, {1, 0}, {1, 1}, {2, 0}, {2, 1}};
  std::vector<std::unique_ptr<rovib::RotationalBasis>> bases;
  std::vector<std::unique_ptr<rovib::RotationalHamiltonian>> ops;
  std::vector<lanczos::Block> blocks;
  for (const auto& kind : kinds) {
    bases.push_back(std::make_unique<rovib::RotationalBasis>(r1, r3, water, rovib::angheg_blocks(kind.J, kind.p, 8),
                                                             rovib::radau_surface(water), 0.3));
    ops.push_back(std::make_unique<rovib::RotationalHamiltonian>(*bases.back()));
    blocks.push_back({ops.back().get(), 1 + blocks.size(), false});
  }
  lanczos::Settings s;
  s.limit = 6000.0 / kCm1;
  const lanczos::Spectrum want = lanczos::solve_spectrum(blocks, s);
  ASSERT_TRUE(want.converged());
  for (const lanczos::BlockRun& r : want.runs) EXPECT_GT(r.levels, 0) << r.block;
  for (const int threads : {2, 4, 9}) {
    s.threads = threads;
    expect_same_run(want, lanczos::solve_spectrum(blocks, s), threads == 9 ? "9 threads" : "2 or 4 threads");
  }
}

}  // namespace
}  // namespace wexla
