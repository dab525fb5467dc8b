// The transitions stage of a run, on water's default grid for J = 0 .. 2 up
// to 4300 cm-1 with the point-charge dipole: the rules of its bands, which
// symmetry alone decides, from the lines computed without the nuclear-spin
// rule; the stage's lines and Q against the table.
#include "problem/transitions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "dipole/charges.h"
#include "linelist/constants.h"
#include "potential/bdata.h"
#include "problem/default_grid.h"
#include "problem/run.h"
#include "rovib/isotopologues.h"

namespace wexla::problem {
namespace {

constexpr double kLimitCm1 = 4300.0;

Request request(bool spin_rule, std::optional<double> temperature) {
  Request r;
  r.problem.js = {0, 1, 2};
  r.problem.grid = default_molecule_grid(r.problem.molecule, kLimitCm1);
  r.limit_cm1 = kLimitCm1;
  r.settings.limit = kLimitCm1 / kAutocm;
  r.settings.bound_max = 1e-3 / kAutocm;
  r.settings.merge_tol = 1e-4 / kAutocm;
  r.settings.margin = 500.0 / kAutocm;
  r.settings.rule_scale = kAutocm;
  r.threads = 4;
  TransitionsRequest t;
  t.surface = std::make_shared<dipole::Charges>();
  t.selection.same_exchange_class = spin_rule;
  t.temperature = temperature;
  r.transitions = t;
  return r;
}

// The run solved once for both tests.
class WaterLines : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    complete_bdata();
    without_rule_ = new problem::Run(request(false, std::nullopt), std::nullopt);
    Observer quiet;
    without_rule_->solve(quiet);
    with_rule_ = new problem::Run(request(true, 296.0), std::nullopt);
    with_rule_->solve(quiet);
  }
  static void TearDownTestSuite() {
    delete without_rule_;
    delete with_rule_;
  }
  // The checks below, run by one test on the one pair of solves.
  static void band_types_are_the_symmetrys_and_ortho_para_lines_vanish();
  static void intensities_come_from_the_tables_levels_and_q();

  static inline problem::Run* without_rule_ = nullptr;
  static inline problem::Run* with_rule_ = nullptr;
};

bool odd(int n) { return n % 2 != 0; }

// A band changing v3 by an odd number is a-type (Delta Ka even, Delta Kc odd),
// every other band b-type (both odd), the pure rotational lines of (000)
// among them: what the exchange of the hydrogens (the symmetry axis) and the
// parity allow. Computed without the nuclear-spin rule, the lines of the other
// types (those joining ortho and para) are what the truncated basis leaves of
// a symmetry it holds to the convergence of its angular points: zero to
// rounding here (1e-19 of the strongest line; with the phase of the Delta k =
// +-1 parts reversed they would be some D^2). With the rule, exactly the lines
// of the allowed types are listed, with the same bits.
void WaterLines::band_types_are_the_symmetrys_and_ortho_para_lines_vanish() {
  const Table& t = without_rule_->table();
  const Transitions& all = *without_rule_->transitions();
  const Transitions& ruled = *with_rule_->transitions();
  ASSERT_GT(all.lines.size(), 200u);
  double strongest_allowed = 0.0, strongest_forbidden = 0.0;
  std::size_t allowed = 0, rotational = 0, a_type = 0;
  for (const TransitionRow& l : all.lines) {
    const LevelRow &up = t.rows[static_cast<std::size_t>(l.upper)], &lo = t.rows[static_cast<std::size_t>(l.lower)];
    ASSERT_FALSE(up.label.uncertain() || lo.label.uncertain());
    const int dv3 = up.label.v3 - lo.label.v3, dka = up.ka - lo.ka, dkc = up.kc - lo.kc;
    EXPECT_TRUE(odd(dkc)) << "the parity changes with Kc";
    const bool expected = odd(dv3) ? !odd(dka) : odd(dka);
    EXPECT_EQ(expected, up.ortho() == lo.ortho());
    if (expected) {
      ++allowed;
      strongest_allowed = std::max(strongest_allowed, l.strength);
      if (odd(dv3)) ++a_type;
      if (up.label.quanta() == lo.label.quanta() && up.label.v1 + up.label.v2 + up.label.v3 == 0) ++rotational;
    } else {
      strongest_forbidden = std::max(strongest_forbidden, l.strength);
    }
  }
  EXPECT_EQ(rotational, 9u);
  EXPECT_GT(a_type, 50u);
  EXPECT_EQ(all.lines.size() - allowed, allowed);
  EXPECT_LT(strongest_forbidden, 1e-15 * strongest_allowed);
  ASSERT_EQ(ruled.lines.size(), allowed);
  std::size_t at = 0;
  for (const TransitionRow& l : all.lines) {
    const LevelRow &up = t.rows[static_cast<std::size_t>(l.upper)], &lo = t.rows[static_cast<std::size_t>(l.lower)];
    if (up.ortho() != lo.ortho()) continue;
    const TransitionRow& r = ruled.lines[at++];
    EXPECT_EQ(r.upper, l.upper);
    EXPECT_EQ(r.lower, l.lower);
    EXPECT_EQ(r.strength, l.strength);
    EXPECT_EQ(r.einstein_a, l.einstein_a);
  }
}

// With a temperature: Q(T) the sum over the table's levels, each line's
// intensity from its A, its levels and Q; J <= 2 cannot converge Q at 296 K,
// and the warning says so, naming the highest J.
void WaterLines::intensities_come_from_the_tables_levels_and_q() {
  const Table& t = with_rule_->table();
  const Transitions& lines = *with_rule_->transitions();
  ASSERT_TRUE(lines.partition.has_value());
  double q = 0.0;
  for (const LevelRow& r : t.rows)
    q += r.weight * (2 * r.key.j + 1) * std::exp(-linelist::kSecondRadiation * r.above_lowest_cm1 / 296.0);
  EXPECT_NEAR(lines.partition->q, q, 1e-13 * q);
  EXPECT_FALSE(lines.partition->converged());
  ASSERT_EQ(lines.warnings.size(), 1u);
  EXPECT_NE(lines.warnings[0].find("the levels of J = 2, the highest J of the run"), std::string::npos);
  EXPECT_NE(std::find(t.warnings.begin(), t.warnings.end(), lines.warnings[0]), t.warnings.end());
  for (const TransitionRow& l : lines.lines) {
    const LevelRow &up = t.rows[static_cast<std::size_t>(l.upper)], &lo = t.rows[static_cast<std::size_t>(l.lower)];
    EXPECT_EQ(l.wavenumber, up.above_lowest_cm1 - lo.above_lowest_cm1);
    const double c2 = linelist::kSecondRadiation, g = up.weight * (2 * up.key.j + 1);
    const double want = g * l.einstein_a /
                        (8 * std::numbers::pi * linelist::kSpeedOfLight * l.wavenumber * l.wavenumber) *
                        std::exp(-c2 * lo.above_lowest_cm1 / 296.0) * (1 - std::exp(-c2 * l.wavenumber / 296.0)) / q;
    ASSERT_TRUE(l.intensity.has_value());
    EXPECT_NEAR(*l.intensity, want, 1e-12 * want);
  }
}

TEST_F(WaterLines, BandTypesOrthoParaLinesAndIntensities) {
  {
    SCOPED_TRACE("band types, ortho-para lines");
    band_types_are_the_symmetrys_and_ortho_para_lines_vanish();
  }
  {
    SCOPED_TRACE("intensities and Q");
    intensities_come_from_the_tables_levels_and_q();
  }
}

// HDO has no exchange symmetry: its permanent dipole, along the bisector of
// the bonds in the charge model, has components on both principal axes, so
// its ground state's lines are of both types. 1_01 <- 0_00 carries the
// dipole's a component squared, 1_11 <- 0_00 its b component squared (a rigid
// asymmetric top's rule): against the axes of the equilibrium geometry
// computed here from the masses alone, within the vibrational averaging (a
// few per cent: water's ground state has 1.886 D against 1.8546).
TEST(HdoLines, TheGroundStateHasBothTypesWithTheDipolesComponents) {
  complete_bdata();
  Request r = request(true, std::nullopt);
  r.problem.molecule = *rovib::find_isotopologue("HDO");
  r.problem.js = {0, 1};
  r.problem.grid = default_molecule_grid(r.problem.molecule, 1000.0);
  r.limit_cm1 = 100.0;
  r.settings.limit = 100.0 / kAutocm;
  problem::Run run(r, std::nullopt);
  Observer quiet;
  run.solve(quiet);
  const Table& t = run.table();
  const Transitions& lines = *run.transitions();
  // The equilibrium geometry: O at the origin, D (atom 1) and H (atom 3) at
  // the bond length, the angle between them.
  const double re = 1.8102076791032335, c = -0.2503740383823295, s = std::sqrt(1 - c * c);
  const double mD = r.problem.molecule.m1, mO = r.problem.molecule.m2, mH = r.problem.molecule.m3;
  const double d[2] = {re, 0.0}, h[2] = {re * c, re * s};
  const double M = mD + mO + mH, cx = (mD * d[0] + mH * h[0]) / M, cy = (mD * d[1] + mH * h[1]) / M;
  double ixx = 0, iyy = 0, ixy = 0;
  const auto add = [&](double m, double x, double y) {
    x -= cx, y -= cy;
    ixx += m * y * y, iyy += m * x * x, ixy -= m * x * y;
  };
  add(mD, d[0], d[1]), add(mO, 0, 0), add(mH, h[0], h[1]);
  // The a axis: the in-plane eigenvector of the smaller moment.
  const double small = 0.5 * (ixx + iyy) - std::sqrt(0.25 * (ixx - iyy) * (ixx - iyy) + ixy * ixy);
  double ax = -ixy, ay = ixx - small;
  const double an = std::hypot(ax, ay);
  ax /= an, ay /= an;
  const double q = 0.32919433219605165 / 0.3934303;  // e per debye
  const double mx = q * (d[0] + h[0]), my = q * (d[1] + h[1]);
  const double mu_a = mx * ax + my * ay, mu_b = -mx * ay + my * ax;
  double s101 = 0, s111 = 0;
  for (const TransitionRow& l : lines.lines) {
    const LevelRow &up = t.rows[static_cast<std::size_t>(l.upper)], &lo = t.rows[static_cast<std::size_t>(l.lower)];
    if (lo.key.j != 0 || up.key.j != 1) continue;
    if (up.ka == 0 && up.kc == 1) s101 = l.strength;
    if (up.ka == 1 && up.kc == 1) s111 = l.strength;
  }
  // The axes: mu_a^2 = 0.446, mu_b^2 = 2.994 D^2; the lines 0.992 and 1.034 of them.
  EXPECT_NEAR(mu_a * mu_a, 0.446, 0.001);
  EXPECT_NEAR(mu_b * mu_b, 2.994, 0.001);
  EXPECT_NEAR(s101 / (mu_a * mu_a), 1.0, 0.05) << s101;
  EXPECT_NEAR(s111 / (mu_b * mu_b), 1.0, 0.05) << s111;
}

}  // namespace
}  // namespace wexla::problem
