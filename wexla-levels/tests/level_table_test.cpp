/*
 * Checks how a report and the last coupling of its matrix are turned into levels, copies,
 * partners, symmetry labels and a list of unconverged values. The matrices come from the shared
 * test problems, whose answers are known beforehand; each is written out as report text and parsed
 * again, so the reader is exercised along with the table. Later tests change one threshold at a
 * time and watch the table follow.
 */
#include "wexla-levels/level_table.h"

#include <gtest/gtest.h>

#include <cmath>

#include "report/reader.h"
#include "tests/support/synthetic_run.h"
#include "wexla-levels/tests/problems.h"

namespace wexla {
namespace {

// The helper's report, written as wexla-2 writes it, reads back with the
// operator's eigenvalues.
TEST(SyntheticReport, ReadsWhatTheTridiagonalSolverWrote) {
  // Four distinct eigenvalues and no zero component in the vectors, so four steps span the whole
  // space and the report must show the eigenvalues themselves, not approximations.
  testing::DiagonalProblem p{{0.01, 0.02, 0.05, 0.07}, {1, 1, 1, 1}, {1, 0.5, 0.25, 0.125}};
  const LanczosMatrix m = testing::plain_lanczos(p, 4);
  const Report r = parse_report("wexla-2.out", testing::report_text(m, 4));
  ASSERT_EQ(r.lines.size(), 4u);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(r.lines[i].energy, p.lambda[i] * 219474.64, 1e-8);
}

// Takes the full order of the matrix as the number of steps. The last beta couples to the step
// left out and scales the residual bounds; a null override_t means the default thresholds for this
// norm.
LevelTable table_of(const LanczosMatrix& m, Thresholds* override_t = nullptr) {
  const Report r = parse_report("wexla-2.out", testing::report_text(m, m.order()));
  const double norm = m.norm() * kAutocm;
  const Thresholds t = override_t ? *override_t : default_thresholds(norm);
  return build_level_table(r, m.beta.back(), norm, t);
}

TEST(LevelTable, HoldsExactlyThePlantedLevelsWithTheirCopies) {
  const LevelTable t = table_of(testing::planted_matrix());
  const auto expected = testing::planted_levels();
  ASSERT_EQ(t.levels.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    const Level& lv = t.levels[i];
    EXPECT_EQ(lv.number, static_cast<int>(i) + 1);
    EXPECT_NEAR(lv.energy, expected[i].energy, 1e-8);
    EXPECT_EQ(lv.copies, expected[i].copies);
    EXPECT_EQ(lv.symmetry, expected[i].symmetry);
    EXPECT_NEAR(lv.above_lowest, expected[i].energy - expected[0].energy, 1e-8);
    EXPECT_LE(lv.bound, t.thresholds.bound_max);
  }
  // The pair 1.1e-3 cm-1 apart stays two levels, each other's partner.
  EXPECT_EQ(t.levels[3].partner, 5);
  EXPECT_EQ(t.levels[4].partner, 4);
  EXPECT_EQ(t.levels[0].partner, 0);
  ASSERT_EQ(t.unconverged.size(), static_cast<std::size_t>(testing::kPlantedUnconverged));
  // The last two rows form the block 0.045, 0.07 with coupling 0.003, whose vectors end in about
  // 0.12 and 0.99. Times 0.01 hartree, that is about 258 and 2180 cm-1, both well above 100.
  for (const Unconverged& u : t.unconverged) EXPECT_GT(u.bound, 100.0);
}

TEST(LevelTable, EveryValueBelowTheLimitIsACopyOrUnconverged) {
  const testing::MirrorProblem p = testing::mirror_problem();
  const Report r = parse_report("wexla-2.out", testing::report_text(p.matrix, p.matrix.order()));
  const double norm = p.matrix.norm() * kAutocm;
  const LevelTable t = build_level_table(r, p.matrix.beta.back(), norm, default_thresholds(norm));
  int below = 0;
  for (const ReportLine& l : r.lines) below += l.energy < 30000.0;
  int copies = 0;
  for (const Level& lv : t.levels) copies += lv.copies;
  // No value may be lost or counted twice: each line under the limit belongs to one level or to
  // the unconverged list.
  EXPECT_EQ(copies + static_cast<int>(t.unconverged.size()), below);
  EXPECT_GT(copies, static_cast<int>(t.levels.size()));  // the recursion made copies
}

TEST(LevelTable, LabelsTheSymmetryOfAMirrorProblem) {
  const testing::MirrorProblem p = testing::mirror_problem();
  const LevelTable t = table_of(p.matrix);
  ASSERT_EQ(t.levels.size(), p.energies.size());
  int pairs = 0;
  for (std::size_t i = 0; i < p.energies.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(t.levels[i].energy, p.energies[i], 1e-6);
    EXPECT_EQ(t.levels[i].symmetry, p.symmetries[i]);
    pairs += t.levels[i].partner != 0;
  }
  EXPECT_EQ(pairs, 2);  // the pair 0.1 cm-1 apart, decided by the larger weight
}

TEST(LevelTable, ThresholdsDecide) {
  const LanczosMatrix m = testing::planted_matrix();
  const double norm = m.norm() * kAutocm;
  Thresholds t = default_thresholds(norm);
  // A lower limit keeps the levels below it; the lowest level stays the reference.
  t.emax = 0.04 * kAutocm;
  // Only the levels at 0.02 and 0.035 hartree lie below 0.04.
  EXPECT_EQ(table_of(m, &t).levels.size(), 2u);
  // Accepting every bound makes the unconverged values levels.
  t = default_thresholds(norm);
  t.bound_max = 1e9;
  // The five planted levels plus the two values that were unconverged before.
  EXPECT_EQ(table_of(m, &t).levels.size(), 7u);
  EXPECT_TRUE(table_of(m, &t).unconverged.empty());
  // A merge tolerance wider than the pair joins it.
  t = default_thresholds(norm);
  t.merge_tol = 0.01;
  const LevelTable wide = table_of(m, &t);
  ASSERT_EQ(wide.levels.size(), 4u);
  // The pair is 5e-9 hartree, or 1.1e-3 cm-1, apart; within 0.01 its two copies and one copy
  // become a single level of three.
  EXPECT_EQ(wide.levels[3].copies, 3);
  // Without the pair rule the weights alone decide.
  t = default_thresholds(norm);
  t.pair_gap = 0;
  EXPECT_EQ(table_of(m, &t).levels[4].partner, 0);
}

TEST(SymmetryRule, LogRatioThresholds) {
  Thresholds t;
  t.a1_min = -2.5;
  t.b2_max = -3.5;
  // Both limits are inclusive, so the ratios exactly at -2.5 and -3.5 get A1 and B2. A weight of
  // zero has a logarithm of minus infinity and must still come out as B2.
  const struct {
    double weight;
    Symmetry expected;
  } cases[] = {{1.0, Symmetry::a1},     {std::pow(10.0, -2.5), Symmetry::a1},
               {1e-3, Symmetry::mixed}, {std::pow(10.0, -3.5), Symmetry::b2},
               {1e-7, Symmetry::b2},    {0.0, Symmetry::b2}};
  for (const auto& c : cases) EXPECT_EQ(classify_symmetry(c.weight, t), c.expected) << c.weight;
}

}  // namespace
}  // namespace wexla
