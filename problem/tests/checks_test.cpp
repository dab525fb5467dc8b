// What a run says about itself: the checks of the grid before the work and
// of the levels after it, the blocks stopped early, the memory a run may need.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "common/fatal.h"
#include "lanczos/solver.h"
#include "potential/bdata.h"
#include "problem/checks.h"
#include "problem/memory.h"
#include "problem/solve.h"
#include "rovib/basis.h"
#include "rovib/well.h"

namespace wexla::problem {
namespace {

// The zero-point energy the checks compare with is the default grid's lowest
// level, which every enlargement of the grid leaves within 0.01 cm-1.
TEST(RunChecks, TheZeroPointEnergyIsTheDefaultGridsLowestLevel) {
  complete_bdata();
  Problem water(Definition{});
  lanczos::Settings s;
  s.limit = 0;
  s.vectors = false;
  const lanczos::Spectrum sp = solve(water, s, 1);
  ASSERT_FALSE(sp.levels.empty());
  EXPECT_NEAR(sp.levels.front().energy * kAutocm, rovib::kZeroPointEnergyCm1, 1e-4);
}

TEST(RunChecks, LevelListsJoinRunsAndStayShort) {
  const struct {
    std::vector<int> numbers;
    std::string text;
  } cases[] = {
      {{7}, "level 7"},
      {{3, 4}, "levels 3-4"},
      {{3, 5, 6, 7, 8, 9, 12}, "levels 3, 5-9 and 12"},
      {{1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27},
       "levels 1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, ... (14 levels)"},
  };
  for (const auto& c : cases) EXPECT_EQ(level_list(c.numbers), c.text);
}

// A table of levels on the default grid with certain labels, in order, each
// with the given energy above the minimum.
Table table_of(std::vector<double> energies_cm1) {
  Table t;
  t.problem.grid.nr2 = t.problem.grid.basis.nr;
  t.limit_cm1 = 12000;
  for (std::size_t i = 0; i < energies_cm1.size(); ++i) {
    LevelRow r;
    r.number = static_cast<int>(i) + 1;
    r.energy_cm1 = energies_cm1[i];
    r.above_lowest_cm1 = energies_cm1[i] - energies_cm1[0];
    r.block = i % 3 == 2 ? 1 : 0;
    r.key = {0, 1, i % 3 == 2 ? rovib::Block::b2 : rovib::Block::a1};
    r.label.reasons = 0;
    t.rows.push_back(r);
  }
  const Problem water(t.problem);
  t.runs = {{water.blocks()[0], 665, 665, true, 0, 0}, {water.blocks()[1], 450, 450, true, 0, 0}};
  return t;
}

// Block b of the table's run stopped at `steps` with `unexplained` values.
void stopped(Table& t, std::size_t b, int steps, int matvecs, int unexplained) {
  t.runs[b].steps = steps;
  t.runs[b].matvecs = matvecs;
  t.runs[b].converged = false;
  t.runs[b].unexplained = unexplained;
}

TEST(RunChecks, ABlockStoppedEarlySaysWhatMayBeMissing) {
  Table t = table_of({4634.77, 6229.4, 8390.6});
  Diagnosis complete;
  check_blocks(t, std::nullopt, complete);
  EXPECT_FALSE(complete.incomplete);
  EXPECT_TRUE(complete.warnings.empty());

  // B2: one level found, three values unexplained; about 15 B2 levels are
  // expected up to 12000 cm-1.
  stopped(t, 1, 300, 300, 3);
  Diagnosis b2;
  check_blocks(t, 300, b2);
  EXPECT_TRUE(b2.incomplete);
  EXPECT_EQ(b2.warnings,
            std::vector<std::string>{"B2 block stopped at the step cap (--max-steps 300) before its levels "
                                     "up to 12000.0 cm-1 above the lowest were complete: 1 found, at "
                                     "least 3 and up to about 14 missing (raise --max-steps, or --bound-max)"});
  // No value unexplained and more found than expected: levels were still
  // appearing, the count is not known.
  stopped(t, 1, 20000, 20000, 0);
  t.limit_cm1 = 0;
  Diagnosis appearing;
  check_blocks(t, std::nullopt, appearing);
  ASSERT_EQ(appearing.warnings.size(), 1u);
  EXPECT_NE(appearing.warnings[0].find("(20000 steps, the default of --max-steps)"), std::string::npos);
  EXPECT_NE(appearing.warnings[0].find("1 found, more may be missing (new levels were still appearing)"),
            std::string::npos)
      << appearing.warnings[0];

  // Nothing found in A1: the limit itself is not known, and the table is empty.
  Table empty = table_of({});
  stopped(empty, 0, 10, 10, 1);
  Diagnosis none;
  check_blocks(empty, 10, none);
  ASSERT_EQ(none.warnings.size(), 2u);
  EXPECT_NE(none.warnings[0].find("0 found, at least 1 and up to about 28 missing; without an A1 level the lowest "
                                  "level, and the limit it fixes, are not known"),
            std::string::npos)
      << none.warnings[0];
  EXPECT_EQ(none.warnings[1], "no level was found: the table is empty");
}

TEST(RunChecks, LevelsTheGridCannotHoldAreNamedAndUncertain) {
  complete_bdata();
  // The default range holds everything: only the edge weights speak.
  Table t = table_of({4634.77, 6229.4, 8390.6, 15000.0});
  t.rows[1].edge = {0.15, 0.0};
  t.rows[2].edge = {0.0, 0.5};
  t.rows[3].edge = {kEdgeRadial, kEdgeAngular};  // at the thresholds: held
  Diagnosis d;
  check_levels_on_grid(t, d);
  EXPECT_TRUE(d.incomplete);
  ASSERT_EQ(d.warnings.size(), 2u);
  EXPECT_EQ(d.warnings[0],
            "level 2 holds more than 10 % of the density on the first and last radial points: 26 "
            "radial points cannot hold it (raise --nr); its label is marked uncertain");
  EXPECT_EQ(d.warnings[1],
            "level 3 holds more than 20 % of the density on the first and last angular points: 30 "
            "angular points cannot hold it (raise --nx); its label is marked uncertain");
  const bool marked[] = {false, true, true, false};
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(t.rows[i].label.uncertain(), marked[i]) << i + 1;

  // A short range: the levels above the energy where a stretch reaches its
  // ends; a cap below the highest levels.
  Table short_range = table_of({4640.0, 6229.4, 8390.6, 12000.0, 16000.0});
  short_range.problem.grid.basis.r_min = 1.3;
  short_range.problem.grid.basis.r_max = 2.5;
  short_range.problem.grid.basis.ceiling = 11000.0 / kAutocm;
  Diagnosis s;
  check_levels_on_grid(short_range, s);
  ASSERT_EQ(s.warnings.size(), 2u);
  EXPECT_EQ(s.warnings[0].rfind("levels 4-5 lie above the potential's cap (--ceiling 0.0501197 hartree, 11000.0 cm-1 "
                                "above the minimum)",
                                0),
            0u)
      << s.warnings[0];
  EXPECT_EQ(s.warnings[1].rfind("levels 3-5 lie above 6675.6 cm-1 above the minimum, where a stretch along one "
                                "distance reaches within 0.2 bohr of the ends of the radial range (1.3 to 2.5 bohr)",
                                0),
            0u)
      << s.warnings[1];
  EXPECT_FALSE(short_range.rows[1].label.uncertain());
  EXPECT_TRUE(short_range.rows[2].label.reasons == assignment::kReasonGrid);

  // A lowest level far from the zero-point energy: every label.
  Table far = table_of({5046.4, 6600.0});
  Diagnosis f;
  check_levels_on_grid(far, f);
  ASSERT_EQ(f.warnings.size(), 1u);
  EXPECT_EQ(f.warnings[0].rfind("the lowest level lies at 5046.4 cm-1, 411.6 cm-1 from water's zero-point energy on "
                                "this surface (4634.8 cm-1)",
                                0),
            0u);
  EXPECT_TRUE(far.rows[0].label.uncertain() && far.rows[1].label.uncertain());
  // Within the tolerance: nothing.
  Table near = table_of({rovib::kZeroPointEnergyCm1 * (1 + 0.9 * kZeroPointTolerance)});
  Diagnosis n;
  check_levels_on_grid(near, n);
  EXPECT_TRUE(n.warnings.empty());
}

// A unit block vector puts its whole density on one pair of points: on the
// radial edge, the angular edge, both or neither.
TEST(RunChecks, EdgeWeightsAreTheDensityOnTheGridsEdges) {
  complete_bdata();
  rovib::BasisParameters p;
  p.nr = 5;
  p.nr_primitive = 30;
  p.nx = 6;
  const rovib::Basis basis(p, rovib::Masses::water());
  const struct {
    int i, j, k;
    double radial, angular;
  } cases[] = {{2, 1, 3, 0, 0}, {4, 2, 3, 1, 0}, {2, 2, 0, 0, 1}, {0, 0, 5, 1, 1}, {3, 0, 2, 1, 0}};
  std::vector<double> full(static_cast<std::size_t>(basis.full_dim()));
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.i << " " << c.j << " " << c.k);
    std::fill(full.begin(), full.end(), 0.0);
    const double h = c.i == c.j ? 1.0 : rovib::kInvSqrt2;
    full[basis.full_grid().index(c.i, c.j, c.k)] = h;
    full[basis.full_grid().index(c.j, c.i, c.k)] = h;
    const EdgeWeights w = edge_weights({std::span<const double>(full), basis.full_grid()});
    EXPECT_NEAR(w.radial, c.radial, 1e-15);
    EXPECT_NEAR(w.angular, c.angular, 1e-15);
  }
}

std::string refusal(const std::function<void()>& f) {
  try {
    f();
  } catch (const Fatal& e) {
    EXPECT_EQ(e.status(), kIoStatus);
    return e.line();
  }
  return "";
}

TEST(RunChecks, GridsThatCannotGiveWatersLevelsAreRefusedBeforeTheWork) {
  complete_bdata();
  const struct {
    double r_min, r_max, ceiling, limit;
    std::string message;  // empty: accepted
  } cases[] = {
      {1.0, 3.8, 1.0, 12000, ""},
      {0.0, rovib::kMaxMeantDistance, 1.0, 12000, ""},
      {1.33, 2.30, 1.0, 0, ""},
      {1.0, 6.01, 1.0, 12000, "--r-max 6.01: the surface is meant for Radau distances up to 6 bohr"},
      {1.34, 3.8, 1.0, 12000, "the radial range --r-min 1.34 to --r-max 3.8 bohr cannot hold the ground level"},
      {1.0, 2.29, 1.0, 12000,
       "the radial range --r-min 1 to --r-max 2.29 bohr cannot hold the ground level: along one O-H stretch it reaches "
       "from 1.539 to 2.100"},
      {1.0, 3.8, 0.02, 0, "--ceiling 0.02 hartree (4389.5 cm-1 above the minimum) caps the potential below"},
      {1.0, 3.8, 0.1, 17312.8, "--limit 17312.8: its levels would lie above the potential's cap, --ceiling 0.1"},
      {1.0, 3.8, 0.1, 17312.6, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    Definition d;
    d.grid.basis.r_min = c.r_min;
    d.grid.basis.r_max = c.r_max;
    d.grid.basis.ceiling = c.ceiling;
    const std::string line = refusal([&] { check_grid_before_work(d, c.limit); });
    if (c.message.empty()) {
      EXPECT_EQ(line, "");
    } else {
      EXPECT_EQ(line.rfind("command line: " + c.message, 0), 0u) << line;
    }
  }
}

// Masses far beyond those the program accepts (rovib::kEndMassRange) stop
// the eigensolver of the potential-optimized grid; the problem ends the run
// naming the options that make the grids instead of a bare STOP, for the
// half grids and the rotational blocks' grids alike. Accepted masses at the
// ends of their ranges build.
TEST(RunChecks, AGridTheBuilderCannotMakeNamesTheOptionsThatMakeIt) {
  complete_bdata();
  const auto problem_of = [](double m1, double m2, double m3, std::vector<int> js) {
    Definition d;
    d.molecule = rovib::isotopologue_of_masses(m1, m2, m3);
    d.grid.basis.nr = 10;
    d.grid.basis.nx = 8;
    d.grid.nr2 = 10;
    d.js = std::move(js);
    return d;
  };
  for (const std::vector<int>& js : {std::vector<int>{}, std::vector<int>{1}}) {
    SCOPED_TRACE(js.empty() ? "J = 0" : "J = 1");
    Problem beyond(problem_of(1e10, 16, 1e10, js));
    const std::string line = refusal([&] { beyond.op(0); });
    EXPECT_EQ(line.rfind("command line: the potential-optimized radial grids cannot be built: their eigensolver "
                         "stopped (\"STOP   FAIL\") on the reference potential of the masses 1e+10, 16, 1e+10 u "
                         "(--masses), 120 sine points in (1, 3.8) bohr (--nr-primitive, --r-min, --r-max), 10 (--nr) "
                         "optimized points, the potential capped at 1 hartree (--ceiling)",
                         0),
              0u)
        << line;
    for (const auto& m :
         {std::array<double, 3>{rovib::kEndMassRange.hi, rovib::kCentralMassRange.lo, rovib::kEndMassRange.hi},
          std::array<double, 3>{rovib::kEndMassRange.lo, rovib::kCentralMassRange.hi, rovib::kEndMassRange.hi}}) {
      Problem inside(problem_of(m[0], m[1], m[2], js));
      EXPECT_EQ(refusal([&] { inside.op(0); }), "") << m[0] << "," << m[1] << "," << m[2];
    }
  }
}

TEST(RunChecks, ARunBeyondTheMachinesMemoryIsRefusedWithTheEstimate) {
  const Problem water(Definition{});
  const MemoryEstimate m = memory_estimate(water, 12000, std::nullopt);
  // The default grid's blocks share 1 GB of kept Lanczos vectors, in whole
  // vectors: the same count for each block (their 20280 values together).
  EXPECT_EQ(m.kept_bytes, std::floor(1073741824.0 / (8.0 * 20280)) * 20280 * 8);
  // More levels, more vectors; a lower step cap, fewer kept ones.
  EXPECT_GT(memory_estimate(water, 20000, std::nullopt).level_bytes, 2 * m.level_bytes);
  EXPECT_EQ(memory_estimate(water, 20000, 100).kept_bytes, 2 * 100.0 * (26 * 27 / 2 + 26 * 25 / 2) * 30 / 2 * 8);

  const MemoryCeiling machine{2000000000, "the machine's memory (MemTotal)"};
  EXPECT_EQ(refusal([&] { refuse_beyond(m, 2, machine); }), "");
  EXPECT_EQ(refusal([&] { refuse_beyond(m, 2, std::nullopt); }), "");
  // The stacks of many threads count too.
  EXPECT_NE(refusal([&] { refuse_beyond(m, 120, machine); }).find("1.01 GB of stacks for 120 threads"),
            std::string::npos);
  EXPECT_EQ(
      refusal([&] {
        refuse_beyond(m, 2, MemoryCeiling{300000000, "the address-space limit (ulimit -v)"});
      }),
      "command line: the run may need 1.19 GB (1.07 GB of kept Lanczos vectors, 20.8 MB of level vectors, 16.8 MB "
      "of stacks for 2 threads), more than the address-space limit (ulimit -v), 300 MB: lower --limit, "
      "--max-steps, --threads or the grid (--nr, --nx) (see --help)");
}

}  // namespace
}  // namespace wexla::problem
