// The enlarged grids of the convergence check and the match of the levels in
// order within their block: shifts, crossings, levels that appear or vanish.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "wexla-3d/convergence.h"

namespace wexla::app3d {
namespace {

constexpr rovib::Block A1 = rovib::Block::a1;
constexpr rovib::Block B2 = rovib::Block::b2;

TEST(Enlargements, EachDirectionAloneWithinTheCapacities) {
  const rovib::BasisParameters d;  // 26 from 120 in (1.0, 3.8), nx 30
  const auto e = enlargements(d);
  ASSERT_EQ(e.size(), 3u);
  // More radial points, the sine points in proportion.
  EXPECT_EQ(e[0].direction, Direction::radial_points);
  EXPECT_EQ(e[0].grid.nr, 32);
  EXPECT_EQ(e[0].grid.nr_primitive, 148);  // 120 * 32/26 = 147.7
  EXPECT_EQ(e[0].grid.nx, 30);
  EXPECT_EQ(e[0].grid.r_max, 3.8);
  EXPECT_EQ(e[0].what, "--nr 26 -> 32, --nr-primitive 120 -> 148");
  // A wider range at the same spacing: 2.8 -> 3.5 bohr, 26 * 1.25 = 32.5 -> 33 points.
  EXPECT_EQ(e[1].direction, Direction::radial_range);
  EXPECT_DOUBLE_EQ(e[1].grid.r_min, 0.8);
  EXPECT_DOUBLE_EQ(e[1].grid.r_max, 4.3);
  EXPECT_EQ(e[1].grid.nr, 33);
  EXPECT_EQ(e[1].grid.nr_primitive, 150);
  EXPECT_EQ(e[1].grid.nx, 30);
  // More angular points, the radial grid as it was.
  EXPECT_EQ(e[2].direction, Direction::angular_points);
  EXPECT_EQ(e[2].grid.nx, 38);
  EXPECT_EQ(e[2].grid.nr, 26);
  EXPECT_EQ(e[2].grid.nr_primitive, 120);
  for (const Enlargement& x : e) {
    EXPECT_TRUE(x.possible);
    EXPECT_EQ(x.grid.ceiling, d.ceiling);
  }

  // At the capacities: r-min stays at 0, nothing grows past its cap, and a
  // direction that cannot grow says so.
  rovib::BasisParameters big;
  big.nr = rovib::kMaxRadial;
  big.nr_primitive = rovib::kMaxRadialPrimitive;
  big.r_min = 0.1;
  big.nx = rovib::kMaxAngular - 3;
  const auto c = enlargements(big);
  EXPECT_FALSE(c[0].possible);
  EXPECT_NE(c[0].what.find("is the capacity"), std::string::npos);
  EXPECT_EQ(c[1].grid.r_min, 0.0);
  EXPECT_EQ(c[1].grid.nr, rovib::kMaxRadial);
  EXPECT_EQ(c[1].grid.nr_primitive, rovib::kMaxRadialPrimitive);
  EXPECT_TRUE(c[2].possible);
  EXPECT_EQ(c[2].grid.nx, rovib::kMaxAngular);
  // Few sine points stay at least as many as the radial points.
  rovib::BasisParameters lean;
  lean.nr = 20;
  lean.nr_primitive = 20;
  EXPECT_GE(enlargements(lean)[0].grid.nr_primitive, enlargements(lean)[0].grid.nr);
}

TEST(LevelChanges, MatchInOrderWithinEachBlock) {
  using Changes = std::vector<std::optional<double>>;
  struct Case {
    const char* what;
    std::vector<LevelKey> run, enlarged;
    Changes expected;
  };
  const std::vector<LevelKey> run = {{A1, 100}, {A1, 200}, {B2, 250}, {A1, 300}, {B2, 350}};
  const std::vector<Case> cases = {
      {"the same levels", run, run, {0.0, 0.0, 0.0, 0.0, 0.0}},
      {"all lower by the same",
       run,
       {{A1, 99.5}, {A1, 199.5}, {B2, 249.5}, {A1, 299.5}, {B2, 349.5}},
       {-0.5, -0.5, -0.5, -0.5, -0.5}},
      // The energy above the lowest moves more than the energy itself.
      {"the ground level alone lower",
       run,
       {{A1, 99.7}, {A1, 200}, {B2, 250}, {A1, 300}, {B2, 350}},
       {-0.3, 0.3, 0.3, 0.3, 0.3}},
      // A B2 level moves below an A1 level: the order of the blocks changes,
      // the match within each does not.
      {"levels of two blocks cross",
       run,
       {{A1, 100}, {B2, 199}, {A1, 201}, {A1, 300}, {B2, 350}},
       {0.0, 1.0, -51.0, 0.0, 0.0}},
      // The top B2 level crosses the limit: no partner, nothing else shifts;
      // an extra level above the others is not matched.
      {"the top of a block lost",
       run,
       {{A1, 100}, {A1, 200}, {B2, 250}, {A1, 300}, {A1, 310}},
       {0.0, 0.0, 0.0, 0.0, std::nullopt}},
      // A level that appears low in A1 shifts the match of every A1 level
      // above it: their changes are the spacings.
      {"a level appears",
       run,
       {{A1, 100}, {A1, 150}, {A1, 200}, {B2, 250}, {A1, 300}, {B2, 350}},
       {0.0, -50.0, 0.0, -100.0, 0.0}},
      {"nothing on the enlarged grid", run, {}, {std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt}},
      {"no levels", {}, run, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Changes got = level_changes(c.run, c.enlarged);
    ASSERT_EQ(got.size(), c.expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      ASSERT_EQ(got[i].has_value(), c.expected[i].has_value()) << i;
      if (got[i]) {
        EXPECT_NEAR(*got[i], *c.expected[i], 1e-12) << i;
      }
    }
  }
}

TEST(LevelChanges, TheLargestChangeIsFoundInSizeAcrossDirections) {
  ConvergenceCheck c;
  EXPECT_EQ(c.largest().row, -1);
  c.changes = {{0.001, std::nullopt, -0.002}, {std::nullopt, -0.03, 0.02}, {0.004, 0.0, std::nullopt}};
  const ConvergenceCheck::Largest l = c.largest();
  EXPECT_EQ(l.row, 1);
  EXPECT_EQ(l.direction, Direction::radial_range);
  EXPECT_DOUBLE_EQ(l.cm1, 0.03);
}

}  // namespace
}  // namespace wexla::app3d
