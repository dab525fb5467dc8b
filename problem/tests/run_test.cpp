// The run as a library sequence: made, refused before the work, solved, its
// table holding every level of the solver with the rows' columns of its kind
// and the stages told to the observer in order.
#include "problem/run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/fatal.h"
#include "potential/bdata.h"

namespace wexla::problem {
namespace {

// What the run tells, kept.
struct Log final : Observer {
  std::vector<std::string> stages, warnings, notes;
  int steps = 0;
  void stage(std::string_view what) override { stages.emplace_back(what); }
  void step(const BlockKey&, int, int) override { ++steps; }
  void warn(std::string_view text) override { warnings.emplace_back(text); }
  void note(std::string_view text) override { notes.emplace_back(text); }
};

Request small_request(std::vector<int> js, double limit_cm1) {
  Request r;
  r.problem.grid.basis.nr_primitive = 40;
  r.problem.grid.basis.nr = 8;
  r.problem.grid.basis.nx = 9;
  r.problem.js = std::move(js);
  r.limit_cm1 = limit_cm1;
  r.settings.limit = limit_cm1 / kAutocm;
  r.threads = 2;
  r.grid_notes = {"a small grid"};
  return r;
}

TEST(TheRun, EveryLevelOfTheSolverIsARowOfItsKind) {
  complete_bdata();
  for (const std::vector<int>& js : {std::vector<int>{}, std::vector<int>{1}}) {
    SCOPED_TRACE(js.empty() ? "J = 0" : "J = 1");
    problem::Run run(small_request(js, js.empty() ? 6000 : 1500), std::nullopt);
    Log log;
    run.solve(log);
    const Table& t = run.table();
    // The notes first, then the stages in order.
    ASSERT_FALSE(log.warnings.empty());
    EXPECT_EQ(log.warnings.front(), "a small grid");
    ASSERT_EQ(log.stages.size(), 2u);
    EXPECT_EQ(log.stages[1], "labelling the levels");
    EXPECT_GT(log.steps, 0);

    ASSERT_EQ(t.rows.size(), run.spectrum().levels.size());
    ASSERT_FALSE(t.rows.empty());
    EXPECT_EQ(t.runs.size(), run.problem().blocks().size());
    EXPECT_EQ(t.rotational(), !js.empty());
    for (std::size_t i = 0; i < t.rows.size(); ++i) {
      const LevelRow& r = t.rows[i];
      EXPECT_EQ(r.number, static_cast<int>(i) + 1);
      EXPECT_EQ(r.key, run.problem().blocks()[static_cast<std::size_t>(r.block)].key);
      EXPECT_EQ(r.energy_cm1, run.spectrum().levels[i].energy * kAutocm);
      EXPECT_GE(r.above_lowest_cm1, 0.0);
      if (t.rotational()) {
        // A rotating level: J_KaKc of its J, a C2v(M) symmetry and water's spin weight.
        EXPECT_EQ(r.key.j, 1);
        EXPECT_TRUE(r.ka + r.kc == 1 || r.ka + r.kc == 2);
        EXPECT_NE(std::string(r.symmetry), "");
        EXPECT_TRUE(r.weight == 1 || r.weight == 3);
        EXPECT_EQ(r.geometry.r1_bohr, 0.0);
      } else {
        // A J = 0 level: its block's symmetry, its geometry and edge weights.
        EXPECT_EQ(std::string(r.symmetry), rovib::block_name(*r.key.exchange));
        EXPECT_GT(r.geometry.r1_bohr, 1.0);
        EXPECT_GE(r.edge.radial, 0.0);
      }
    }
    if (!t.rotational()) {
      EXPECT_EQ(t.rows.front().above_lowest_cm1, 0.0);
    }
    EXPECT_EQ(t.memory_estimate_bytes, run.memory().total());
  }
}

TEST(TheRun, AGridThatCannotHoldTheMoleculeIsRefusedBeforeTheWork) {
  Request r = small_request({}, 6000);
  r.problem.grid.basis.r_min = 5;
  r.problem.grid.basis.r_max = 6;
  try {
    problem::Run run(r, std::nullopt);
    FAIL() << "accepted";
  } catch (const Fatal& f) {
    EXPECT_EQ(f.status(), kIoStatus);
    EXPECT_NE(f.line().find("cannot hold the ground level"), std::string::npos) << f.line();
  }
}

}  // namespace
}  // namespace wexla::problem
