/*
 * Checks Basis from the outside, through block vectors, grid points, matrices and quadrature
 * weights. Small sine-grid bases drive the layout tests, where unpack spreads a symmetry block
 * over the full grid and pack gathers it again, and the test of the capped potential against the
 * reference surface. The remaining tests build the default optimized grid and compare its
 * dimensions, symmetric matrices and weights with closed formulas. Many comparisons are exact, so
 * reordering the arithmetic on either side can break them.
 */
#include "rovib/basis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "rovib/potential.h"
#include "rovib/radial_grid.h"
#include "rovib/tests/basis_support.h"

namespace wexla::rovib {
namespace {

Basis small_basis(int nr, int nx, double ceiling) {
  complete_bdata();
  return test::water_sine_basis(nr, 1.0, 3.2, nx, ceiling);
}

// The first radial index runs slowest; widening i first keeps the whole calculation in size_t.
// With nr = 4 and nx = 3, point (1, 0, 0) is element 12.
std::size_t full_index(const Basis& b, int i, int j, int k) {
  return (static_cast<std::size_t>(i) * b.nr() + j) * b.nx() + k;
}

// Where a unit block vector lands on the full grid: the layout the solver and
// the program read (pair order (0,0), (1,0), (1,1), ... for A1; (1,0), (2,0),
// (2,1), ... for B2; the angular index innermost).
struct Placement {
  const char* name;
  Block block;
  // Equals pair * nx + k, with pair = i(i+1)/2 + j for A1 and i(i-1)/2 + j for B2, which has no
  // diagonal pairs.
  int element;  // index in the block vector
  int i, j, k;  // its grid point
};
// The offsets are written for nx = 3, and b2_last needs nr = 4. A1 pair (2,1) is number 3 + 1 = 4,
// so angle 2 sits at 14; B2 pair (2,1) is number 2, so angle 1 sits at 7.
const Placement kPlacements[] = {
    {"a1_first", Block::a1, 0, 0, 0, 0},
    {"a1_second_angle", Block::a1, 1, 0, 0, 1},
    {"a1_pair_1_0", Block::a1, 3, 1, 0, 0},
    {"a1_pair_2_1", Block::a1, 4 * 3 + 2, 2, 1, 2},
    {"a1_diagonal_2", Block::a1, 5 * 3, 2, 2, 0},
    {"b2_first", Block::b2, 0, 1, 0, 0},
    {"b2_pair_2_1", Block::b2, 2 * 3 + 1, 2, 1, 1},
    {"b2_last", Block::b2, 6 * 3 - 1, 3, 2, 2},
};

TEST(Basis, UnitBlockVectorsLandOnTheirPointsAndMirrorsWithUnitNorm) {
  const Basis b = small_basis(4, 3, 0.5);
  for (const Placement& c : kPlacements) {
    // The 7.0 fill exposes any point that unpack leaves unwritten: a single one would add 49 to
    // the norm.
    std::vector<double> block(b.dim(c.block), 0.0), full(b.full_dim(), 7.0);
    block[c.element] = 1.0;
    b.unpack(c.block, block, full);
    const double sign = c.block == Block::a1 ? 1.0 : -1.0;
    // An off-diagonal pair is shared by two mirrored points, each with square 1/2; a diagonal pair
    // has one point and keeps the full 1.
    const double value = c.i == c.j ? 1.0 : std::sqrt(0.5);
    EXPECT_DOUBLE_EQ(full[full_index(b, c.i, c.j, c.k)], value) << c.name;
    EXPECT_DOUBLE_EQ(full[full_index(b, c.j, c.i, c.k)], sign * value) << c.name;
    double norm = 0.0;
    for (double f : full) norm += f * f;
    EXPECT_NEAR(norm, 1.0, 1e-15) << c.name;
  }
}

TEST(Basis, UnpackHasTheBlockSymmetryExactlyAndPackInvertsIt) {
  const Basis b = small_basis(6, 5, 0.5);
  for (Block block : {Block::a1, Block::b2}) {
    const std::vector<double> in = test::Values(3).vector(b.dim(block));
    std::vector<double> full(b.full_dim()), back(b.dim(block));
    b.unpack(block, in, full);
    const double sign = block == Block::a1 ? 1.0 : -1.0;
    // The loops include i == j, where the B2 condition f = -f forces the diagonal to be zero.
    for (int i = 0; i < b.nr(); ++i)
      for (int j = 0; j < b.nr(); ++j)
        for (int k = 0; k < b.nx(); ++k)
          ASSERT_EQ(full[full_index(b, i, j, k)], sign * full[full_index(b, j, i, k)]) << block_name(block);
    double norm_in = 0.0, norm_full = 0.0;
    for (double x : in) norm_in += x * x;
    for (double x : full) norm_full += x * x;
    EXPECT_NEAR(norm_full, norm_in, 1e-14 * norm_in) << block_name(block);
    b.pack(block, full, back);
    for (int p = 0; p < b.dim(block); ++p) EXPECT_NEAR(back[p], in[p], 4e-16) << block_name(block) << " " << p;
  }
}

TEST(Basis, PotentialIsMirroredExactlyAndCappedAtTheCeiling) {
  const double ceiling = 0.05;
  const Basis b = small_basis(7, 6, ceiling);
  int capped = 0;
  for (int i = 0; i < b.nr(); ++i)
    for (int j = 0; j < b.nr(); ++j)
      for (int k = 0; k < b.nx(); ++k) {
        const double v = b.v()[full_index(b, i, j, k)];
        ASSERT_EQ(v, b.v()[full_index(b, j, i, k)]);
        // The larger index goes first for both mirror points, so one reference value serves both
        // and the exact comparison meets no rounding from swapped arguments.
        const double surface = test::record_potential(b.r()[std::max(i, j)], b.r()[std::min(i, j)], b.x()[k]);
        EXPECT_EQ(v, surface > ceiling ? ceiling : surface);
        capped += v == ceiling ? 1 : 0;
      }
  // Both bounds are needed so that the loop has exercised capped and uncapped points alike.
  EXPECT_GT(capped, 0);
  EXPECT_LT(capped, b.full_dim());
}

TEST(Basis, DefaultGridIsOptimizedAroundTheEquilibrium) {
  complete_bdata();
  const BasisParameters p;
  const Basis b(p, Masses::water());
  ASSERT_EQ(b.nr(), p.nr);
  ASSERT_EQ(b.nx(), p.nx);
  // The two pair counts add up to nr * nr, for example 10 + 6 = 16 at nr = 4.
  EXPECT_EQ(b.dim(Block::a1), p.nx * p.nr * (p.nr + 1) / 2);
  EXPECT_EQ(b.dim(Block::b2), p.nx * p.nr * (p.nr - 1) / 2);
  EXPECT_EQ(b.full_dim(), p.nx * p.nr * p.nr);
  EXPECT_GT(b.r().front(), p.r_min);
  EXPECT_LT(b.r().back(), p.r_max);
  EXPECT_TRUE(std::is_sorted(b.r().begin(), b.r().end()));
  EXPECT_TRUE(std::is_sorted(b.x().begin(), b.x().end()));
  EXPECT_GT(b.x().front(), -1.0);
  EXPECT_LT(b.x().back(), 1.0);
  // Points are densest where the reference functions live, near R_e = 1.77 bohr.
  const auto near = std::count_if(b.r().begin(), b.r().end(), [](double r) { return std::abs(r - 1.77) < 0.3; });
  EXPECT_GE(near, 5);
  for (int i = 0; i < b.nr(); ++i) {
    EXPECT_EQ(b.g()[i], 1.0 / (2.0 * Masses::water().m1() * (b.r()[i] * b.r()[i])));
    for (int j = 0; j < b.nr(); ++j) EXPECT_EQ(b.t_r()[i + b.nr() * j], b.t_r()[j + b.nr() * i]);
  }
  for (int k = 0; k < b.nx(); ++k)
    for (int l = 0; l < b.nx(); ++l) EXPECT_EQ(b.t_x()[k + b.nx() * l], b.t_x()[l + b.nx() * k]);
  // Equality means that no point exceeds the ceiling and at least one reaches it.
  EXPECT_EQ(*std::max_element(b.v().begin(), b.v().end()), p.ceiling);
}

// The weights that turn coefficients into values: Gauss-Legendre in x (exact
// for polynomials of degree 2 nx - 1), and radial weights that integrate a
// smooth function where the grid lives, each near the local spacing.
TEST(Basis, WeightsIntegrateOnBothGrids) {
  complete_bdata();
  const BasisParameters p;
  const Basis b(p, Masses::water());
  const auto x = b.x();
  const auto wx = b.x_weights();
  ASSERT_EQ(wx.size(), x.size());
  // Odd powers integrate to zero by symmetry, so 2 nx - 2 is the highest informative power within
  // the exact degree.
  for (const int power : {0, 2, 4, 2 * p.nx - 2}) {
    double sum = 0;
    for (int k = 0; k < b.nx(); ++k) sum += wx[k] * std::pow(x[k], power);
    EXPECT_NEAR(sum, 2.0 / (power + 1), 1e-12) << power;
  }
  const auto r = b.r();
  const auto wr = b.r_weights();
  ASSERT_EQ(wr.size(), r.size());
  double gauss = 0;
  for (int i = 0; i < b.nr(); ++i) {
    const double y = (r[i] - 1.8) / 0.2;
    gauss += wr[i] * std::exp(-y * y);
    // The end points lack a neighbour on one side, so the centred spacing is undefined there.
    if (i > 0 && i + 1 < b.nr()) {
      EXPECT_NEAR(wr[i] / (0.5 * (r[i + 1] - r[i - 1])), 1.0, 0.1) << i;
    }
  }
  EXPECT_NEAR(gauss, 0.2 * std::sqrt(std::numbers::pi), 1e-5);
  // A sine grid's weights are its spacing.
  const RadialGrid sine = sine_radial_grid(9, 1.0, 3.0, Masses::water().m1());
  // Nine points strictly inside (1, 3) leave ten intervals, and 2 / 10 = 0.2.
  for (const double w : sine.weights) EXPECT_DOUBLE_EQ(w, 0.2);
}

}  // namespace
}  // namespace wexla::rovib
