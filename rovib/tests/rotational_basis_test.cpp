#include "rovib/rotational_basis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "potential/bdata.h"
#include "potential/pots.h"
#include "potential/radau.h"
#include "rovib/basis.h"
#include "rovib/tests/rotational_support.h"

namespace wexla::rovib {
namespace {

// Water given through its masses is water as the constants record has it, to
// the bit: the masses, the Radau equilibrium, the surface and the default
// radial grid (the same for R1 and R2).
TEST(RotationalBasis, WaterThroughItsMassesHasTheRecordsBits) {
  complete_bdata();
  const Masses water = Masses::water();
  EXPECT_EQ(water.m1(), bdata.amh1);
  EXPECT_EQ(water.m2(), bdata.amo);
  EXPECT_EQ(water.m3(), bdata.amh2);
  EXPECT_TRUE(water.symmetric());
  const RadauCoords e = radau_equilibrium(water);
  EXPECT_EQ(e.R1, kRadauEquilibrium.R1);
  EXPECT_EQ(e.R2, kRadauEquilibrium.R2);
  EXPECT_EQ(e.cR, kRadauEquilibrium.cR);
  const RadauPotential surface = radau_surface(water);
  for (const auto& [R1, R2, x] : {std::array{1.7, 1.9, -0.3}, std::array{2.4, 1.2, 0.5}, std::array{1.0, 3.5, -0.9}})
    EXPECT_EQ(surface(R1, R2, x), test::record_potential(R1, R2, x)) << R1 << " " << R2 << " " << x;

  const RadauGrids grids = optimized_radau_grids(water, RadialParameters{}, RadialParameters{}, 1.0);
  const Basis basis = test::record_basis(BasisParameters{});
  for (const RadialGrid* grid : {&grids.r1, &grids.r2}) {
    ASSERT_EQ(grid->size(), basis.nr());
    EXPECT_TRUE(std::equal(grid->points.begin(), grid->points.end(), basis.r().begin()));
    EXPECT_TRUE(std::equal(grid->kinetic.begin(), grid->kinetic.end(), basis.t_r().begin()));
  }
}

// HDO: the same equilibrium geometry (the surface minimum) at other Radau
// coordinates, and a grid per distance, each with its own mass, reference
// potential, size and range.
TEST(RotationalBasis, HdoHasItsOwnEquilibriumAndAGridPerDistance) {
  complete_bdata();
  const Masses hdo = test::hdo();
  EXPECT_FALSE(hdo.symmetric());
  const RadauCoords e = radau_equilibrium(hdo);
  EXPECT_NE(e.R1, e.R2);
  const double minimum = pots(kBondEquilibrium.r1, kBondEquilibrium.r2, std::acos(kBondEquilibrium.cb));
  EXPECT_NEAR(radau_surface(hdo)(e.R1, e.R2, e.cR), minimum, 1e-14);

  RadialParameters p1, p2;
  p1.nr = 20;
  p2.nr = 24;
  p2.r_max = 4.0;
  const RadauGrids grids = optimized_radau_grids(hdo, p1, p2, 1.0);
  ASSERT_EQ(grids.r1.size(), 20);
  ASSERT_EQ(grids.r2.size(), 24);
  // Each grid is densest around its own equilibrium distance; the heavier D
  // (R1) has the narrower reference functions and so the denser points there.
  auto spacing_at = [](const RadialGrid& g, double r) {
    const auto it = std::lower_bound(g.points.begin(), g.points.end(), r);
    return *it - *(it - 1);
  };
  EXPECT_LT(spacing_at(grids.r1, e.R1), spacing_at(grids.r2, e.R2));
  // The same parameters for both distances still give two grids: the masses differ.
  const RadauGrids same = optimized_radau_grids(hdo, p1, p1, 1.0);
  EXPECT_NE(same.r1.points, same.r2.points);
}

// The potential at every block's own angular points, capped at the ceiling,
// and g1, g2 with the mass of each distance's atom.
TEST(RotationalBasis, PotentialAtEachBlocksPointsAndTheMassOfEachDistance) {
  const Masses hdo = test::hdo();
  constexpr double kCeiling = 0.05;
  const RotationalBasis b = test::sine_basis(hdo, test::SineGrid{4, 1.0, 3.0, 5, 1.1, 3.2, 6}, 2, 0, kCeiling);
  ASSERT_EQ(b.blocks(), 3);
  const RadauPotential surface = radau_surface(hdo);
  int capped = 0;
  for (int k = 0; k <= 2; ++k) {
    const auto x = b.angular().x(k);
    for (int i = 0; i < b.nr1(); ++i)
      for (int j = 0; j < b.nr2(); ++j)
        for (int a = 0; a < b.n(); ++a) {
          const double v = surface(b.r1()[i], b.r2()[j], x[a]);
          EXPECT_EQ(b.v(k)[(i * b.nr2() + j) * b.n() + a], v > kCeiling ? kCeiling : v);
          capped += v > kCeiling ? 1 : 0;
        }
  }
  EXPECT_GT(capped, 0);
  EXPECT_LT(capped, b.dim());
  EXPECT_NE(b.angular().x(0)[0], b.angular().x(1)[0]);
  for (int i = 0; i < b.nr1(); ++i) EXPECT_EQ(b.g1()[i], 1.0 / (2.0 * hdo.m1() * (b.r1()[i] * b.r1()[i])));
  for (int j = 0; j < b.nr2(); ++j) EXPECT_EQ(b.g2()[j], 1.0 / (2.0 * hdo.m3() * (b.r2()[j] * b.r2()[j])));
}

// The projection blocks of each J and parity flag: k = 0 .. J when J + p is
// even, 1 .. J when it is odd; the parity (-1)^(J + kmin); to J = 50.
TEST(RotationalBasis, BlocksOfEachJAndParity) {
  const struct {
    int J, p, kmin, blocks, parity;
  } cases[] = {
      {0, 0, 0, 1, 1},  {1, 1, 0, 2, -1}, {1, 0, 1, 1, 1},   {2, 0, 0, 3, 1},    {2, 1, 1, 2, -1},   {3, 3, 0, 4, -1},
      {7, 1, 0, 8, -1}, {7, 0, 1, 7, 1},  {20, 0, 0, 21, 1}, {20, 1, 1, 20, -1}, {50, 1, 1, 50, -1}, {50, 0, 0, 51, 1},
  };
  for (const auto& c : cases) {
    const AngularBlocks a = angular_blocks(c.J, c.p, 3);
    EXPECT_EQ(a.kmin(), c.kmin) << "J " << c.J << " p " << c.p;
    EXPECT_EQ(a.blocks(), c.blocks) << "J " << c.J << " p " << c.p;
    EXPECT_EQ(a.parity(), c.parity) << "J " << c.J << " p " << c.p;
  }
}

}  // namespace
}  // namespace wexla::rovib
