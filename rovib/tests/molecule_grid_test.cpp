// The enlarged grids of a convergence check: each direction alone, within the
// capacities, R2's own points following R1's.
#include "rovib/molecule_grid.h"

#include <gtest/gtest.h>

namespace wexla::rovib {
namespace {

MoleculeGrid grid_of(const BasisParameters& basis, int nr2) { return {basis, nr2}; }

TEST(Enlargements, EachDirectionAloneWithinTheCapacities) {
  const BasisParameters d;  // 26 from 120 in (1.0, 3.8), nx 30
  const auto e = enlargements(grid_of(d, d.nr));
  ASSERT_EQ(e.size(), 3u);
  // More radial points, the sine points in proportion.
  EXPECT_EQ(e[0].direction, Direction::radial_points);
  EXPECT_EQ(e[0].grid.basis.nr, 32);
  EXPECT_EQ(e[0].grid.basis.nr_primitive, 148);  // 120 * 32/26 = 147.7
  EXPECT_EQ(e[0].grid.basis.nx, 30);
  EXPECT_EQ(e[0].grid.basis.r_max, 3.8);
  // A wider range at the same spacing: 2.8 -> 3.5 bohr, 26 * 1.25 = 32.5 -> 33 points.
  EXPECT_EQ(e[1].direction, Direction::radial_range);
  EXPECT_DOUBLE_EQ(e[1].grid.basis.r_min, 0.8);
  EXPECT_DOUBLE_EQ(e[1].grid.basis.r_max, 4.3);
  EXPECT_EQ(e[1].grid.basis.nr, 33);
  EXPECT_EQ(e[1].grid.basis.nr_primitive, 150);
  EXPECT_EQ(e[1].grid.basis.nx, 30);
  // More angular points, the radial grid as it was.
  EXPECT_EQ(e[2].direction, Direction::angular_points);
  EXPECT_EQ(e[2].grid.basis.nx, 38);
  EXPECT_EQ(e[2].grid.basis.nr, 26);
  EXPECT_EQ(e[2].grid.basis.nr_primitive, 120);
  for (const Enlargement& x : e) {
    EXPECT_TRUE(x.possible);
    EXPECT_EQ(x.grid.basis.ceiling, d.ceiling);
    // One grid for both distances stays one grid.
    EXPECT_EQ(x.grid.nr2, x.grid.basis.nr);
  }

  // At the capacities: r-min stays at 0, nothing grows past its cap, and a
  // direction that cannot grow says so.
  BasisParameters big;
  big.nr = kMaxRadial;
  big.nr_primitive = kMaxRadialPrimitive;
  big.r_min = 0.1;
  big.nx = kMaxAngular - 3;
  const auto c = enlargements(grid_of(big, big.nr));
  EXPECT_FALSE(c[0].possible);
  EXPECT_EQ(c[1].grid.basis.r_min, 0.0);
  EXPECT_EQ(c[1].grid.basis.nr, kMaxRadial);
  EXPECT_EQ(c[1].grid.basis.nr_primitive, kMaxRadialPrimitive);
  EXPECT_TRUE(c[2].possible);
  EXPECT_EQ(c[2].grid.basis.nx, kMaxAngular);
  // Few sine points stay at least as many as the radial points.
  BasisParameters lean;
  lean.nr = 20;
  lean.nr_primitive = 20;
  const auto l = enlargements(grid_of(lean, lean.nr));
  EXPECT_GE(l[0].grid.basis.nr_primitive, l[0].grid.basis.nr);
}

// Two radial grids (unequal end masses): R2's points grow with R1's, by as
// many radial points and in proportion to the range, never beyond the sine
// points and the capacity; the angular direction leaves them.
TEST(Enlargements, TheSecondDistanceFollowsTheFirst) {
  BasisParameters p;
  p.nr = 24;
  p.nx = 31;
  const auto e = enlargements(grid_of(p, 25));
  EXPECT_EQ(e[0].grid.basis.nr, 30);
  EXPECT_EQ(e[0].grid.nr2, 31);
  EXPECT_EQ(e[1].grid.basis.nr, 30);  // 24 * 1.25
  EXPECT_EQ(e[1].grid.nr2, 31);       // 25 * 1.25 = 31.25
  EXPECT_EQ(e[2].grid.nr2, 25);
  // R2 at its capacity stays there while R1 grows.
  BasisParameters wide;
  wide.nr = 40;
  const auto w = enlargements(grid_of(wide, kMaxRadial));
  EXPECT_EQ(w[0].grid.basis.nr, 46);
  EXPECT_EQ(w[0].grid.nr2, kMaxRadial);
  EXPECT_EQ(w[1].grid.nr2, kMaxRadial);
}

}  // namespace
}  // namespace wexla::rovib
