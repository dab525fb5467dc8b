// What the enlarged grids of the convergence check change, and the match of
// the levels in order within their block: shifts, crossings, levels that
// appear or vanish.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "problem/convergence.h"

namespace wexla::problem {
namespace {

// The blocks of a J = 0 run of water.
constexpr int A1 = 0;
constexpr int B2 = 1;

// What each enlargement changes, in the options' words: one grid for both
// distances (--nr), or R1's and R2's (--nr1, --nr2); a direction at its
// capacity.
TEST(Enlargements, TheTextNamesTheOptionsThatChange) {
  const rovib::MoleculeGrid d{rovib::BasisParameters{}, 26};
  const auto e = rovib::enlargements(d);
  EXPECT_EQ(enlargement_text(d, e[0], false), "--nr 26 -> 32, --nr-primitive 120 -> 148");
  EXPECT_EQ(enlargement_text(d, e[1], false),
            "(1, 3.8) -> (0.8, 4.3) bohr at the same spacing: --nr 26 -> 33, --nr-primitive 120 -> 150");
  EXPECT_EQ(enlargement_text(d, e[2], false), "--nx 30 -> 38");

  rovib::MoleculeGrid hdo{rovib::BasisParameters{}, 25};
  hdo.basis.nr = 24;
  hdo.basis.nx = 31;
  const auto h = rovib::enlargements(hdo);
  EXPECT_EQ(enlargement_text(hdo, h[0], true), "--nr1 24 -> 30, --nr-primitive 120 -> 150, --nr2 25 -> 31");
  EXPECT_EQ(enlargement_text(hdo, h[1], true),
            "(1, 3.8) -> (0.8, 4.3) bohr at the same spacing: --nr1 24 -> 30, --nr-primitive 120 -> 150, --nr2 25 -> "
            "31");
  EXPECT_EQ(enlargement_text(hdo, h[2], true), "--nx 31 -> 39");

  rovib::MoleculeGrid big{rovib::BasisParameters{}, rovib::kMaxRadial};
  big.basis.nr = rovib::kMaxRadial;
  big.basis.nr_primitive = rovib::kMaxRadialPrimitive;
  big.basis.nx = rovib::kMaxAngular;
  const auto c = rovib::enlargements(big);
  EXPECT_EQ(enlargement_text(big, c[0], false), "--nr " + std::to_string(rovib::kMaxRadial) + " is the capacity");
  EXPECT_EQ(enlargement_text(big, c[0], true), "--nr1 " + std::to_string(rovib::kMaxRadial) + " is the capacity");
  EXPECT_EQ(enlargement_text(big, c[2], false), "--nx " + std::to_string(rovib::kMaxAngular) + " is the capacity");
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
  EXPECT_EQ(l.direction, rovib::Direction::radial_range);
  EXPECT_DOUBLE_EQ(l.cm1, 0.03);
}

}  // namespace
}  // namespace wexla::problem
