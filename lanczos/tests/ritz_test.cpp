// Ritz values and vectors of a tridiagonal matrix, and the level rules of a
// check.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "dvr/tql.h"
#include "lanczos/level_rules.h"
#include "lanczos/ritz.h"
#include "lanczos/start_vector.h"
#include "lanczos/tests/operators.h"

namespace wexla::lanczos {
namespace {

bool same_bits(double x, double y) { return std::memcmp(&x, &y, sizeof x) == 0; }

struct Tridiagonal {
  std::string name;
  std::vector<double> alpha, beta;  // beta.size() == alpha.size() - 1
};

// The matrix kinds that make inverse iteration and bisection work: random,
// graded over many orders of magnitude, Wilkinson's W+ (pairs of eigenvalues
// agreeing to a few units of rounding), two nearly uncoupled copies of one
// block (eigenvalues equal in floating point), and a Lanczos-like matrix with
// a tiny coupling.
std::vector<Tridiagonal> matrices() {
  std::vector<Tridiagonal> out;
  {
    Tridiagonal t{"random 80", std::vector<double>(80), std::vector<double>(79)};
    start_vector(31, t.alpha);
    start_vector(32, t.beta);
    out.push_back(t);
  }
  {
    Tridiagonal t{"graded 40", {}, {}};
    for (int i = 0; i < 40; ++i) t.alpha.push_back(std::pow(10.0, -0.3 * i));
    for (int i = 0; i < 39; ++i) t.beta.push_back(0.5 * std::pow(10.0, -0.3 * i - 0.15));
    out.push_back(t);
  }
  {
    Tridiagonal t{"Wilkinson W+ 21", {}, std::vector<double>(20, 1.0)};
    for (int i = 0; i < 21; ++i) t.alpha.push_back(std::fabs(10.0 - i));
    out.push_back(t);
  }
  {
    Tridiagonal t{"two copies coupled by 1e-300", {}, {}};
    for (int c = 0; c < 2; ++c) {
      for (int i = 0; i < 10; ++i) t.alpha.push_back(1.0 + i);
      for (int i = 0; i < 9; ++i) t.beta.push_back(0.3);
      if (c == 0) t.beta.push_back(1e-300);
    }
    out.push_back(t);
  }
  return out;
}

// tql of the matrix: eigenvalues ascending and eigenvectors (columns).
void dense_solve(const Tridiagonal& t, std::vector<double>& d, std::vector<double>& z) {
  const int n = static_cast<int>(t.alpha.size());
  z.assign(static_cast<std::size_t>(n) * n, 0.0);
  for (int i = 0; i < n; ++i) z[static_cast<std::size_t>(i) * n + i] = t.alpha[i];
  for (int i = 0; i + 1 < n; ++i) z[static_cast<std::size_t>(i) * n + i + 1] = t.beta[i];
  d.assign(n, 0.0);
  std::vector<double> e(n);
  tql(n, n, z, d, e);
}

TEST(RitzValues, BisectionFindsEveryEigenvalueBelowTheTop) {
  for (const Tridiagonal& t : matrices()) {
    SCOPED_TRACE(t.name);
    const int n = static_cast<int>(t.alpha.size());
    std::vector<double> d, z;
    dense_solve(t, d, z);
    const double norm = std::max(std::fabs(d.front()), std::fabs(d.back()));
    // Halfway between two eigenvalues, so that the count is not in doubt.
    const int below = n / 2;
    const double top = 0.5 * (d[below - 1] + d[below]);
    std::vector<double> values;
    ritz_values_below(t.alpha, t.beta, n, top, values);
    ASSERT_EQ(values.size(), static_cast<std::size_t>(below));
    // tql is accurate to about 1e-12 ||T|| (its convergence tolerance).
    for (int i = 0; i < below; ++i) EXPECT_NEAR(values[i], d[i], 2e-12 * norm) << i;
    EXPECT_NEAR(lowest_ritz_value(t.alpha, t.beta, n), d[0], 2e-12 * norm);
    EXPECT_NEAR(lowest_ritz_value(t.alpha, t.beta, n), values[0], 4e-16 * norm);
  }
}

// Values side by side: each lane the bits of the single value, for every
// count of values, on every kind of matrix (interchanges in some lanes and
// not in others, pivots replaced, equal values), with shifts that are not
// eigenvalues too, and for the leading T_k of orders 1 and 2.
TEST(TridiagonalVectors, SideBySideGivesTheBitsOfEachValueAlone) {
  for (const Tridiagonal& t : matrices()) {
    SCOPED_TRACE(t.name);
    const int n = static_cast<int>(t.alpha.size());
    std::vector<double> values;
    ritz_values_below(t.alpha, t.beta, n, 1e300, values);
    values.push_back(0.5 * (values[0] + values[1]));
    values.push_back(values.back() + 1e-3);
    TridiagonalVectors tv(n), alone(n, false);
    EXPECT_TRUE(tv.side_by_side());
    EXPECT_FALSE(alone.side_by_side());
    std::vector<double> lanes(static_cast<std::size_t>(n) * kSideBySide), s(static_cast<std::size_t>(n));
    for (const int k : {1, 2, n}) {
      std::vector<double> theta;
      if (k < n) ritz_values_below(t.alpha, t.beta, k, 1e300, theta);
      else theta = values;
      theta.push_back(theta[0] - 0.25);
      for (int count = 2; count <= kSideBySide; ++count) {
        for (std::size_t first = 0; first + static_cast<std::size_t>(count) <= theta.size(); first += 3) {
          tv.eigenvectors(t.alpha, t.beta, k, std::span<const double>(theta.data() + first, count), lanes);
          for (int l = 0; l < count; ++l) {
            alone.eigenvector(t.alpha, t.beta, k, theta[first + l], s);
            for (int i = 0; i < k; ++i) {
              ASSERT_TRUE(same_bits(lanes[static_cast<std::size_t>(i) * kSideBySide + l], s[i]))
                  << "k " << k << ", values " << first << " + " << count << ", lane " << l << ", component " << i;
            }
          }
        }
      }
    }
  }
}

TEST(TridiagonalVectors, EigenvectorsHaveTinyResidualsAndTheRightLastComponent) {
  for (const Tridiagonal& t : matrices()) {
    SCOPED_TRACE(t.name);
    const int n = static_cast<int>(t.alpha.size());
    std::vector<double> d, z;
    dense_solve(t, d, z);
    const double norm = std::max(std::fabs(d.front()), std::fabs(d.back()));
    std::vector<double> values;
    ritz_values_below(t.alpha, t.beta, n, 2.0 * norm + 1.0, values);
    ASSERT_EQ(values.size(), static_cast<std::size_t>(n));
    TridiagonalVectors tv(n);
    std::vector<std::vector<double>> s(n, std::vector<double>(n));
    for (int i = 0; i < n; ++i) {
      // Numerically equal values: orthogonalise against the earlier ones.
      std::vector<std::span<const double>> against;
      for (int j = i - 1; j >= 0 && values[j] == values[i]; --j) against.emplace_back(s[j]);
      tv.eigenvector(t.alpha, t.beta, n, values[i], s[i], against);
      double res = 0.0, ss = 0.0;
      for (int p = 0; p < n; ++p) {
        const double ts = t.alpha[p] * s[i][p] + (p > 0 ? t.beta[p - 1] * s[i][p - 1] : 0.0) +
                          (p + 1 < n ? t.beta[p] * s[i][p + 1] : 0.0);
        res = std::fmax(res, std::fabs(ts - values[i] * s[i][p]));
        ss += s[i][p] * s[i][p];
      }
      EXPECT_NEAR(ss, 1.0, 1e-14) << i;
      EXPECT_LT(res, 1e-14 * norm * n) << i;
      // Where the eigenvalue is well separated, the eigenvector is determined
      // and its last component (what the bound reads) agrees with tql's.
      const double gap = std::min(i > 0 ? d[i] - d[i - 1] : INFINITY, i + 1 < n ? d[i + 1] - d[i] : INFINITY);
      if (gap > 1e-6 * norm) {
        EXPECT_NEAR(std::fabs(s[i][n - 1]), std::fabs(z[static_cast<std::size_t>(i) * n + n - 1]), 1e-10) << i;
      }
    }
    // Vectors of equal values come out orthogonal.
    for (int i = 1; i < n; ++i) {
      if (values[i] != values[i - 1]) continue;
      double dot = 0.0;
      for (int p = 0; p < n; ++p) dot += s[i][p] * s[i - 1][p];
      EXPECT_LT(std::fabs(dot), 1e-12) << i;
    }
  }
}

// Level rules: energies in cm-1 above 5000 cm-1, bounds in cm-1, the limit at
// 5000 + 1000 cm-1; bound_max 1e-3, merge_tol 1e-4 cm-1.
struct RuleCase {
  std::string name;
  std::vector<RitzValue> values;       // cm-1 (converted below)
  std::vector<double> level_energies;  // cm-1
  std::vector<int> level_copies;
  std::vector<int> representatives;
  int unconverged, unexplained;
};

TEST(FindLevels, MergesCopiesDropsUnconvergedAndExplainsFormingCopies) {
  // clang-format off
  const RuleCase cases[] = {
      {"copies of one level merge; the best bound represents them",
       {{100.0, 1e-6}, {100.0 + 5e-5, 1e-9}, {100.0 - 3e-5, 1e-7}}, {100.0 + 5e-5}, {3}, {1}, 0, 0},
      {"two levels 0.01 cm-1 apart stay two",
       {{100.0, 1e-6}, {100.01, 1e-6}}, {100.0, 100.01}, {1, 1}, {0, 1}, 0, 0},
      {"an unconverged value is no level; near a level it is a copy forming",
       {{100.0, 1e-8}, {100.5, 2.0}}, {100.0}, {1}, {0}, 1, 0},
      {"an unconverged value far from every level is unexplained",
       {{100.0, 1e-8}, {300.0, 2.0}}, {100.0}, {1}, {0}, 1, 1},
      {"above the limit, an interval reaching below it counts; one that does not, not",
       {{100.0, 1e-8}, {1003.0, 5.0}, {1010.0, 5.0}}, {100.0}, {1}, {0}, 1, 1},
      {"a converged level above the limit is not listed but explains its forming copy",
       {{1002.0, 1e-8}, {1001.0, 3.0}}, {}, {}, {}, 1, 0},
      {"a bound just at bound_max converges",
       {{100.0, 1e-3}}, {100.0}, {1}, {0}, 0, 0},
  };
  // clang-format on
  const double base = 5000.0;
  const double limit = (base + 1000.0) / test::kCm1;
  // The rule deciding on the values in hartree or in cm-1 (rule_scale): the
  // same decisions away from rounding.
  for (const double scale : {1.0, test::kCm1}) {
    LevelRules rules;
    rules.bound_max = 1e-3 / test::kCm1;
    rules.merge_tol = 1e-4 / test::kCm1;
    rules.rule_scale = scale;
    for (const RuleCase& c : cases) {
      SCOPED_TRACE(testing::Message() << c.name << ", rule_scale " << scale);
      std::vector<RitzValue> values;
      for (const RitzValue& v : c.values) values.push_back({(base + v.value) / test::kCm1, v.bound / test::kCm1});
      const LevelCheck check = find_levels(values, limit, rules);
      ASSERT_EQ(check.levels.size(), c.level_energies.size());
      for (std::size_t l = 0; l < check.levels.size(); ++l) {
        EXPECT_NEAR(check.levels[l].energy * test::kCm1 - base, c.level_energies[l], 1e-8) << l;
        EXPECT_EQ(check.levels[l].copies, c.level_copies[l]) << l;
        EXPECT_EQ(check.levels[l].representative, c.representatives[l]) << l;
        EXPECT_EQ(check.levels[l].bound, values[c.representatives[l]].bound) << l;
      }
      EXPECT_EQ(check.unconverged, c.unconverged);
      EXPECT_EQ(check.unexplained, c.unexplained);
    }
  }
}

// rule_scale makes the rule decide on the numbers of the unit the caller
// prints, rounding included: a bound one unit of rounding above bound_max in
// hartree whose value in cm-1 rounds to bound_max's converges with rule_scale
// kCm1 (as the copy rule applied to the cm-1 numbers decides) and not with 1.
TEST(FindLevels, RuleScaleDecidesOnTheScaledNumbers) {
  double bound_max = 1e-3 / test::kCm1;
  double above = std::nextafter(bound_max, 1.0);
  for (int tries = 0; tries < 64 && above * test::kCm1 != bound_max * test::kCm1; ++tries) {
    bound_max = above;
    above = std::nextafter(bound_max, 1.0);
  }
  ASSERT_EQ(above * test::kCm1, bound_max * test::kCm1);
  ASSERT_GT(above, bound_max);
  const RitzValue values[] = {{0.03, above}};
  for (const double scale : {1.0, test::kCm1}) {
    SCOPED_TRACE(testing::Message() << "rule_scale " << scale);
    const LevelCheck check = find_levels(values, 0.04, {bound_max, 1e-4 / test::kCm1, scale});
    EXPECT_EQ(check.levels.size(), scale == 1.0 ? 0u : 1u);
    EXPECT_EQ(check.unconverged, scale == 1.0 ? 1 : 0);
  }
}

TEST(CheckComplete, NeedsNoUnexplainedValueAndNoNewLevel) {
  struct Case {
    int levels, unexplained, previous;
    bool complete;
  };
  const Case cases[] = {{5, 0, 5, true}, {5, 0, 4, false}, {5, 1, 5, false}, {0, 0, -1, false}, {0, 0, 0, true}};
  for (const Case& c : cases) {
    LevelCheck check;
    check.levels.resize(static_cast<std::size_t>(c.levels));
    check.unexplained = c.unexplained;
    EXPECT_EQ(check_complete(check, c.previous), c.complete) << c.levels << " " << c.unexplained << " " << c.previous;
  }
}

}  // namespace
}  // namespace wexla::lanczos
