// The partition function of a run's table against the rigid-rotor limit:
// the rigid top's levels of water to high J as the rows of a table, their
// Q(T) against the classical rotor's with its first quantum correction, and
// the verdict on a run cut short in J or in energy.
#include "problem/partition.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "linelist/constants.h"
#include "rovib/rigid_rotor.h"

namespace wexla::problem {
namespace {

// The rigid top's levels of J = 0 .. top as a rotational run's table, each
// with nuclear spin weight 1, in ascending energy.
Table rigid_table(const rovib::RotationalConstants& rc, int top) {
  Table t;
  t.kind = Kind::rotational;
  t.limit_cm1 = 1e9;
  for (int j = 0; j <= top; ++j) {
    t.problem.js.push_back(j);
    for (const double e : rovib::rigid_rotor_levels(rc, j)) {
      LevelRow r;
      r.key.j = j;
      r.above_lowest_cm1 = e;
      r.weight = 1;
      t.rows.push_back(r);
    }
  }
  std::stable_sort(t.rows.begin(), t.rows.end(),
                   [](const LevelRow& a, const LevelRow& b) { return a.above_lowest_cm1 < b.above_lowest_cm1; });
  return t;
}

// `t` cut to J <= top and to the levels up to `limit`, each with weight `weight`.
Table cut(Table t, int top, double limit, int weight) {
  std::erase_if(t.rows, [&](const LevelRow& r) { return r.key.j > top || r.above_lowest_cm1 > limit; });
  for (LevelRow& r : t.rows) r.weight = weight;
  t.problem.js.resize(static_cast<std::size_t>(top) + 1);
  t.limit_cm1 = limit;
  return t;
}

// The classical asymmetric rotor with the first term of its expansion in
// c2 B / T: sqrt(pi / (A B C)) (T / c2)^(3/2) [1 + c2 / (12 T) (2 (A + B + C)
// - (A B / C + B C / A + C A / B))], the rest of order (c2 B / T)^2.
double classical(const rovib::RotationalConstants& rc, double T) {
  const double a = rc.a, b = rc.b, c = rc.c, beta = linelist::kSecondRadiation / T;
  return std::sqrt(std::numbers::pi / (a * b * c)) * std::pow(beta, -1.5) *
         (1 + beta / 12 * (2 * (a + b + c) - (a * b / c + b * c / a + c * a / b)));
}

TEST(RunPartition, TheRigidRotorsLevelsGiveTheClassicalLimit) {
  const rovib::RotationalConstants water = rovib::equilibrium_rotational_constants(*rovib::find_isotopologue("H2O"));
  const Table all = rigid_table(water, 90);
  const struct {
    double T, tolerance;  // relative: the next term of the expansion, (c2 B / T)^2
  } cases[] = {{1000, 1e-4}, {3000, 1e-5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.T);
    const linelist::PartitionSum q = partition_of(all, c.T);
    EXPECT_NEAR(q.q, classical(water, c.T), c.tolerance * q.q);
    EXPECT_TRUE(q.converged()) << q.warning();
    // Each level's degeneracy is its weight times 2J + 1: a weight of 3 for
    // every level triples Q.
    EXPECT_NEAR(partition_of(cut(all, 90, 1e9, 3), c.T).q, 3 * q.q, 1e-12 * q.q);
  }
  // Cut short: the top J's share, or the levels near the limit, say so.
  const linelist::PartitionSum low_j = partition_of(cut(all, 10, 1e9, 1), 1000);
  EXPECT_FALSE(low_j.converged());
  EXPECT_GT(low_j.top_j_share, linelist::kPartitionShare);
  EXPECT_EQ(low_j.top_j, 10);
  const linelist::PartitionSum low_limit = partition_of(cut(all, 90, 3000, 1), 1000);
  EXPECT_FALSE(low_limit.converged());
  EXPECT_GT(low_limit.limit_share, linelist::kPartitionShare);
  EXPECT_LE(low_limit.top_j_share, linelist::kPartitionShare);
}

}  // namespace
}  // namespace wexla::problem
