// The two-step contracted solve of a rotational block and its pieces: the
// Hamiltonian of one projection block, the products of vector sets, and the
// levels against a dense diagonalisation of the whole block on a small grid.
#include "rovib/contracted_solver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "parallel/thread_team.h"
#include "rovib/projection_hamiltonian.h"
#include "rovib/rotational_hamiltonian.h"
#include "rovib/tests/rotational_support.h"
#include "rovib/vector_set.h"
#include "tests/support/jacobi.h"

namespace wexla::rovib {
namespace {

using test::same_bits;
using test::SineGrid;

// Projection blocks of every kind: k = 0 with and without partners, an
// inner and the last k, radial sizes apart, angular counts below, at and
// above a vector, J(J+1) its own or another's.
struct ProjectionCase {
  const char* name;
  int nr1, nr2, n, J, p, k;
  double jj;  // < 0: J(J+1) of the basis
};
const ProjectionCase kProjections[] = {
    {"J0_only_block", 3, 4, 5, 0, 0, 0, -1},    {"J2_k0", 4, 3, 9, 2, 0, 0, -1},
    {"J3_inner_k", 5, 2, 16, 3, 1, 2, -1},      {"J3_last_k_odd", 2, 3, 11, 3, 0, 3, -1},
    {"J7_wide_angular", 3, 2, 17, 7, 1, 4, -1}, {"J2_other_jj", 3, 3, 7, 2, 0, 1, 42.0},
    {"J3_jj_zero", 4, 2, 8, 3, 0, 2, 0.0},
};

TEST(ProjectionHamiltonian, FastEqualsPlainAndBlockOfTheRotationalHamiltonianBitForBit) {
  for (const ProjectionCase& c : kProjections) {
    const RotationalBasis basis =
        test::sine_basis(test::hdo(), SineGrid{c.nr1, 1.0, 3.2, c.nr2, 1.1, 3.5, c.n}, c.J, c.p, 0.1);
    const double own = c.J * (c.J + 1.0);
    ProjectionHamiltonian h(basis, c.k, c.jj < 0 ? own : c.jj);
    const RotationalHamiltonian full(basis);
    const std::size_t offset = static_cast<std::size_t>(c.k - basis.kmin()) * basis.block_dim();
    for (const std::vector<double>& in : test::action_inputs(h.dim(), 99)) {
      std::vector<double> plain(h.dim());
      h.apply_plain(in, plain);
      for (const int threads : {1, 2, 5}) {
        parallel::ThreadTeam team(threads);
        std::vector<double> fast(h.dim());
        h.apply(in, fast, team);
        EXPECT_TRUE(same_bits(fast, plain)) << c.name << " threads " << threads;
      }
      if (c.jj >= 0) continue;
      // The input alone in block k of the whole basis.
      std::vector<double> wide(basis.dim(), 0.0), out(basis.dim());
      std::copy(in.begin(), in.end(), wide.begin() + offset);
      full.apply_plain(wide, out);
      EXPECT_TRUE(same_bits(std::span<const double>(out).subspan(offset, h.dim()), plain)) << c.name;
    }
  }
}

// A set of `count` vectors of `dim` values from Values(seed).
VectorSet values_set(int dim, int count, std::uint64_t seed) {
  VectorSet set(dim, count);
  test::Values values(seed);
  for (int f = 0; f < count; ++f)
    for (double& x : set.vector(f)) x = values.next();
  return set;
}

// Lengths below, at and beyond a vector and a span of combine's pieces;
// counts of one, of a register block and beyond.
TEST(VectorSet, ProductsEqualThePlainLoopsBitForBitForEveryThreadCount) {
  struct Shape {
    int dim, na, nb, columns;
  };
  const Shape shapes[] = {{1, 1, 1, 1}, {7, 3, 9, 2}, {64, 8, 25, 13}, {1031, 13, 7, 30}, {2500, 30, 31, 9}};
  for (const Shape& s : shapes) {
    const VectorSet a = values_set(s.dim, s.na, 7), b = values_set(s.dim, s.nb, 8);
    std::vector<double> plain(static_cast<std::size_t>(s.na) * s.nb);
    inner_products_plain(a, b, plain);
    std::vector<double> c(static_cast<std::size_t>(s.na) * s.columns);
    test::Values values(9);
    for (double& x : c) x = values.next();
    VectorSet y_plain(s.dim, s.columns);
    combine_plain(a, c, s.columns, y_plain);
    for (const int threads : {1, 2, 5}) {
      parallel::ThreadTeam team(threads);
      std::vector<double> g(plain.size());
      inner_products(a, b, g, team);
      EXPECT_TRUE(same_bits(g, plain)) << "dim " << s.dim << " threads " << threads;
      VectorSet y(s.dim, s.columns);
      combine(a, c, s.columns, y, team);
      for (int l = 0; l < s.columns; ++l) {
        EXPECT_TRUE(same_bits(y.vector(l), y_plain.vector(l))) << "dim " << s.dim << " threads " << threads;
        const double* pad = y.data() + static_cast<std::size_t>(l) * y.ld();
        for (int x = s.dim; x < y.ld(); ++x) EXPECT_EQ(pad[x], 0.0);
      }
    }
  }
}

// The small grid of the solves: water, 4 x 4 radial points, 9 angular
// points per block, J = 2 with k = 0 .. 2 (dimension 432) and k = 1 .. 2.
constexpr int kJ = 2;
constexpr double kCeiling = 0.3;
const RotationalBasis& grid_basis(int p) {
  static const RotationalBasis even =
      test::sine_basis(Masses::water(), SineGrid{4, 1.0, 3.2, 4, 1.0, 3.2, 9}, kJ, 0, kCeiling);
  static const RotationalBasis odd =
      test::sine_basis(Masses::water(), SineGrid{4, 1.0, 3.2, 4, 1.0, 3.2, 9}, kJ, 1, kCeiling);
  return p == 0 ? even : odd;
}

// Every eigenvalue of the block, by the Jacobi reference (independent of the
// QL routine the solve uses).
const std::vector<double>& dense_levels(int p) {
  static std::vector<double> cache[2];
  if (cache[p].empty())
    cache[p] =
        testing::jacobi_eigen(test::dense_matrix(RotationalHamiltonian(grid_basis(p))), grid_basis(p).dim()).values;
  return cache[p];
}

// The lowest level of the k = 0 .. 2 block and 0.03 hartree above it.
double reference() { return dense_levels(0).front(); }
double limit() { return reference() + 0.03; }

struct Solved {
  std::vector<ProjectionStates> states;  // k = 0 .. J, on the k = 0 .. J basis
  ContractedLevels levels;
};

// Step 1 for k = 0 .. J with J(J+1) replaced by jj (< 0: J's own) up to
// limit + cut, step 2 of parity flag p.
Solved solve(int p, double cut, double jj, int threads) {
  const RotationalBasis& full = grid_basis(0);
  const std::vector<int> ks = {0, 1, 2};
  const std::vector<double> jjs(ks.size(), jj < 0 ? kJ * (kJ + 1.0) : jj);
  lanczos::Settings s;
  s.threads = threads;
  Solved out;
  out.states = solve_projections(full, ks, jjs, reference(), limit() + cut, s);
  const RotationalBasis& basis = grid_basis(p);
  parallel::ThreadTeam team(threads);
  out.levels = contracted_levels(basis, std::span<const ProjectionStates>(out.states).subspan(basis.kmin()), limit(),
                                 limit() + cut, 7, team);
  return out;
}

double worst_difference(const ContractedLevels& c, const std::vector<double>& dense) {
  double worst = 0.0;
  for (std::size_t l = 0; l < c.levels.size(); ++l) worst = std::max(worst, std::abs(c.levels[l].energy - dense[l]));
  return worst;
}

std::size_t dense_count(const std::vector<double>& dense) {
  return static_cast<std::size_t>(std::upper_bound(dense.begin(), dense.end(), limit()) - dense.begin());
}

// Cuts above the limit up to one above every state of the grid, where the
// contracted basis spans the whole block.
constexpr double kWhole = 1e3;
const double kCuts[] = {0.02, 0.1, 0.4, kWhole};

TEST(ContractedSolver, LevelsConvergeToTheDenseBlockAsTheCutGrows) {
  for (const int p : {0, 1}) {
    const std::vector<double>& dense = dense_levels(p);
    ASSERT_GE(dense_count(dense), 5u);
    double previous = std::numeric_limits<double>::infinity();
    for (const double cut : kCuts) {
      const ContractedLevels c = solve(p, cut, -1.0, 2).levels;
      // A Rayleigh-Ritz basis: each level at or above its dense partner, so
      // none is missing below the limit, and the differences only fall.
      ASSERT_LE(c.levels.size(), dense_count(dense)) << "p " << p << " cut " << cut;
      for (std::size_t l = 0; l < c.levels.size(); ++l) EXPECT_GE(c.levels[l].energy, dense[l] - 1e-12);
      const double worst = worst_difference(c, dense);
      EXPECT_LE(worst, previous + 1e-12) << "p " << p << " cut " << cut;
      previous = worst;
      if (cut == kWhole) {
        // The eigenvectors of the block too: the couplings' sign (which a
        // change of sign of every other k leaves out of the energies) and
        // the expansion are those of the block's Hamiltonian.
        EXPECT_EQ(c.levels.size(), dense_count(dense));
        EXPECT_LT(worst, 1e-10) << "p " << p;
        for (const lanczos::Level& level : c.levels) EXPECT_LT(level.bound, 1e-9) << "p " << p;
      }
    }
    EXPECT_GT(worst_difference(solve(p, kCuts[0], -1.0, 2).levels, dense), 1e-6) << "the smallest cut must matter";
  }
}

// The bound of every level holds a dense eigenvalue, and the expanded vectors
// are orthonormal, at a cut that leaves real errors.
TEST(ContractedSolver, BoundsAreHonestAndVectorsOrthonormal) {
  for (const int p : {0, 1}) {
    const std::vector<double>& dense = dense_levels(p);
    const ContractedLevels c = solve(p, kCuts[1], -1.0, 2).levels;
    ASSERT_FALSE(c.levels.empty());
    for (const lanczos::Level& level : c.levels) {
      double nearest = std::numeric_limits<double>::infinity();
      for (const double e : dense) nearest = std::min(nearest, std::abs(e - level.energy));
      EXPECT_LE(nearest, level.bound + 1e-13) << "p " << p << " energy " << level.energy;
      EXPECT_EQ(level.block, 7);
      EXPECT_EQ(level.copies, 1);
      ASSERT_EQ(level.vector.size(), static_cast<std::size_t>(grid_basis(p).dim()));
    }
    for (std::size_t i = 0; i < c.levels.size(); ++i)
      for (std::size_t j = 0; j <= i; ++j) {
        double s = 0.0;
        for (std::size_t x = 0; x < c.levels[i].vector.size(); ++x) s += c.levels[i].vector[x] * c.levels[j].vector[x];
        EXPECT_NEAR(s, i == j ? 1.0 : 0.0, 1e-12) << "p " << p << " levels " << i << ", " << j;
      }
  }
}

// States made with another J(J+1) (the centrifugal term of J = 0 here) serve
// J through step 2's correction: exact on the whole basis, upper bounds below.
TEST(ContractedSolver, StatesOfAnotherJServeThroughTheCentrifugalCorrection) {
  const std::vector<double>& dense = dense_levels(0);
  const ContractedLevels whole = solve(0, kWhole, 0.0, 2).levels;
  EXPECT_EQ(whole.levels.size(), dense_count(dense));
  EXPECT_LT(worst_difference(whole, dense), 1e-10);
  const ContractedLevels cut = solve(0, kCuts[1], 0.0, 2).levels;
  for (std::size_t l = 0; l < cut.levels.size(); ++l) EXPECT_GE(cut.levels[l].energy, dense[l] - 1e-12);
}

TEST(ContractedSolver, SameBitsForEveryThreadCount) {
  const Solved one = solve(0, kCuts[1], -1.0, 1);
  for (const int threads : {2, 5}) {
    const Solved other = solve(0, kCuts[1], -1.0, threads);
    ASSERT_EQ(other.states.size(), one.states.size());
    for (std::size_t k = 0; k < one.states.size(); ++k) {
      EXPECT_TRUE(same_bits(other.states[k].energies, one.states[k].energies)) << "k " << k << " threads " << threads;
      EXPECT_TRUE(same_bits(other.states[k].residuals, one.states[k].residuals)) << "k " << k;
    }
    ASSERT_EQ(other.levels.levels.size(), one.levels.levels.size());
    for (std::size_t l = 0; l < one.levels.levels.size(); ++l) {
      const lanczos::Level &a = one.levels.levels[l], &b = other.levels.levels[l];
      EXPECT_TRUE(same_bits(std::span<const double>(&a.energy, 1), std::span<const double>(&b.energy, 1)));
      EXPECT_TRUE(same_bits(std::span<const double>(&a.bound, 1), std::span<const double>(&b.bound, 1)));
      EXPECT_TRUE(same_bits(a.vector, b.vector)) << "level " << l << " threads " << threads;
    }
  }
}

}  // namespace
}  // namespace wexla::rovib
