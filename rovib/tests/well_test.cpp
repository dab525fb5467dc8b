#include "rovib/well.h"

#include <gtest/gtest.h>

#include <cmath>

#include "potential/bdata.h"
#include "rovib/tests/basis_support.h"

namespace wexla::rovib {
namespace {

// The bisections rely on the cut falling to R_e and rising beyond it, up to
// the largest distance the surface is meant for; past 8 bohr it falls again.
TEST(Well, TheStretchCutFallsToTheMinimumAndRisesToThePlateau) {
  complete_bdata();
  const double re = kRadauEquilibrium.R1;
  double previous = stretch_cut(0.05);
  for (double r = 0.1; r < re; r += 0.05) {
    EXPECT_LT(stretch_cut(r), previous) << r;
    previous = stretch_cut(r);
  }
  EXPECT_LT(stretch_cut(re) * kAutocm, 1.0);
  previous = stretch_cut(re);
  for (double r = re + 0.05; r <= kMaxMeantDistance; r += 0.05) {
    EXPECT_GT(stretch_cut(r), previous) << r;
    previous = stretch_cut(r);
  }
  EXPECT_NEAR(stretch_cut(kMaxMeantDistance) * kAutocm, 47200.0, 100.0);
  EXPECT_LT(stretch_cut(12.0), stretch_cut(8.0));
}

TEST(Well, TurningPointsAreWhereTheCutReachesTheEnergy) {
  complete_bdata();
  const double re = kRadauEquilibrium.R1;
  double inner = re, outer = re;
  for (const double cm1 : {kZeroPointEnergyCm1, 10000.0, 16634.0, 30000.0}) {
    SCOPED_TRACE(cm1);
    const double e = cm1 / kAutocm;
    const TurningPoints t = turning_points(e);
    EXPECT_NEAR(stretch_cut(t.inner), e, 1e-6 * e);
    EXPECT_NEAR(stretch_cut(t.outer), e, 1e-6 * e);
    // A higher energy reaches farther on both sides.
    EXPECT_LT(t.inner, inner);
    EXPECT_GT(t.outer, outer);
    inner = t.inner;
    outer = t.outer;
  }
  // The ground level's classical extent along one O-H stretch.
  const TurningPoints ground = turning_points(kZeroPointEnergyCm1 / kAutocm);
  EXPECT_NEAR(ground.inner, 1.55, 0.02);
  EXPECT_NEAR(ground.outer, 2.10, 0.02);
  // Above the plateau the outer end is the largest distance meant.
  EXPECT_EQ(turning_points(60000.0 / kAutocm).outer, kMaxMeantDistance);
}

TEST(Well, ReachEnergyIsTheLowerEndOfTheRangeMarginInside) {
  complete_bdata();
  const struct {
    double r_min, r_max, margin;
    double expected;  // hartree; < 0: the lower of the cut at both ends
  } cases[] = {
      {1.0, 3.8, 0.2, -1},  // the default range
      {0.0, 6.0, 0.2, -1},  // the widest meant
      {1.7, 3.8, 0.0, -1},  // the wall just below the minimum
      {5.0, 6.0, 0.2, 0},   // beyond the well
      {0.0, 0.5, 0.2, 0},   // inside the wall
      {1.6, 1.9, 0.2, 0},   // the margins leave the well outside
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.r_min << " to " << c.r_max);
    const double lower = std::min(stretch_cut(c.r_min + c.margin), stretch_cut(c.r_max - c.margin));
    EXPECT_EQ(reach_energy(c.r_min, c.r_max, c.margin), c.expected < 0 ? lower : c.expected);
  }
  // The default range holds every stretch up to 30000 cm-1 above the minimum.
  EXPECT_GT(reach_energy(1.0, 3.8, 0.2) * kAutocm, 30000.0);
}

// The count of levels the memory estimate and the messages quote: above the
// surface's own (24 A1 and 12 B2 at 12000, 47 and 28 at 16000, 82 and 53 at 20000) by
// at most a fifth, never below it.
TEST(Well, ExpectedLevelsOverestimateTheSurfacesCountALittle) {
  const struct {
    double limit;
    int a1, b2;
  } cases[] = {{0, 1, 0}, {12000, 24, 12}, {16000, 47, 28}, {20000, 82, 53}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.limit);
    const LevelCount n = expected_levels(c.limit);
    EXPECT_GE(n.a1, c.a1);
    EXPECT_GE(n.b2, c.b2);
    EXPECT_LE(n.a1 + n.b2, 1.2 * (c.a1 + c.b2) + 1);
  }
  const LevelCount huge = expected_levels(1e12);
  EXPECT_LE(huge.a1, kMaxLevelCount);
  EXPECT_GE(huge.a1 + huge.b2, kMaxLevelCount);
}

// Other isotopologues: water's fundamentals scaled by the ratio of the
// zero-point energies cover the surface's J = 0 levels up to 10000 cm-1 above
// the lowest (the converged counts of reference/levels: D2O 46, HDO
// 33, H2-18O 23) by at most about a quarter more; an unknown molecule's
// harmonic scale from its lighter end mass.
TEST(Well, ExpectedLevelsFollowTheMolecule) {
  const struct {
    double zero_point, m1, m3;
    int levels;
  } cases[] = {{3387.2043, 2.01410177812, 2.01410177812, 46},
               {4019.7088, 2.01410177812, 1.00782503207, 33},
               {4619.8274, 1.00782503207, 1.00782503207, 23}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.levels);
    const LevelCount n = expected_levels(10000, frequency_scale_of(c.zero_point, c.m1, c.m3));
    EXPECT_GE(n.a1 + n.b2, c.levels);
    EXPECT_LE(n.a1 + n.b2, 1.3 * c.levels + 1);
  }
  EXPECT_EQ(frequency_scale_of(kZeroPointEnergyCm1, 1.00782503207, 1.00782503207), 1.0);
  EXPECT_NEAR(frequency_scale_of(0, 2.01410177812, 1.00782503207), 1.0, 1e-15);
  EXPECT_NEAR(frequency_scale_of(0, 2.01410177812, 2.01410177812), std::sqrt(1.00782503207 / 2.01410177812), 1e-15);
}

}  // namespace
}  // namespace wexla::rovib
