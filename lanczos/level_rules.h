#pragma once
// From the tridiagonal T_k of a running recursion to the levels it has found:
// the one place where the solver uses the copy rule (levels/copy_rule.h) and
// the Sturm bisection (tridiagonal/sturm.h), so that they can be swapped at one
// point.
//
// Ritz values. The eigenvalues of T_k below a limit, by Sturm bisection, each
// as often as its multiplicity in floating point (a cluster that bisection
// cannot split is listed that many times).
//
// Levels. For each Ritz value theta_i with normalised eigenvector s_i of T_k,
// bound_i = |beta_k s_i(k)|. Converged values (bound_i <= bound_max) are merged
// by the copy rule: taken in order of increasing bound, each joins the level of
// the nearest earlier representative within merge_tol + bound_i + bound_rep, or
// starts a level; a level's energy and bound are its representative's. The
// rule decides on the values, bounds and tolerances multiplied by
// LevelRules::rule_scale (1: as they are): a program that prints its levels in
// another unit, and applies the same rule to values in that unit elsewhere,
// gives the factor, so that the rule's decisions are those it makes on the
// printed unit's numbers, rounding included. Unconverged values are not levels.
//
// Complete check ("none missing, none spurious"). The rounding-error analysis
// of the plain recursion places an eigenvalue of H within about bound_i of
// every Ritz value theta_i, orthogonality lost or not. A check is complete when
//   (a) every unconverged Ritz value whose interval [theta - bound, theta +
//       bound] reaches below the limit is explained: a converged level lies
//       within bound + merge_tol of it (it is a copy of that level forming);
//       otherwise an eigenvalue of H below the limit that is not yet a level
//       may be behind it, and the recursion goes on;
//   (b) the previous check had the same number of levels below the limit
//       (nothing appeared over the last check interval).
// Spurious values cannot be reported: a level is a converged Ritz value, within
// its bound of an eigenvalue of H, and its copies are merged. A level whose
// start-vector overlap is far below rounding can stay invisible to any Lanczos
// method; (a) and (b) are what the recursion can observe.
//
// Scale. Bisection places each Ritz value within a few units of rounding of
// ||T_k||, and no bound |beta_k s_i(k)| can be resolved below that either; so
// copies of one level may lie apart, and a converged value's bound stay, at
// some eps ||T_k||, whatever the unit. The rules of a check (rules_for) take
// the fixed tolerances of the settings, each raised to a multiple of eps
// ||T_k|| where that is larger (kBoundRounding for bound_max, kMergeRounding
// for merge_tol): on the system's energies (||T_k|| of a few hartree) the
// fixed values are larger by six orders of magnitude and decide alone; on
// energies of 1e8 hartree or shifted by about 5e6 hartree the rounding does, so that
// copies still merge (never more levels than the block has functions) and the
// lowest level is still within merge_tol of the limit 0 above it.
#include <span>
#include <vector>

namespace wexla::lanczos {

// Energies in the operator's unit, as every energy below.
struct LevelRules {
  double bound_max = 0;
  double merge_tol = 0;
  double rule_scale = 1.0;  // the copy rule decides on the values times this (> 0)
};

// Multiples of eps ||T_k|| below which no distance between copies of one
// level can be relied on (a few hundred: the rounding of bisection and of the
// recursion's sums), and below which a bound is no sign of convergence (the
// bounds of converged values settle at some hundreds to thousands of eps
// ||T_k||, the rounding of k steps' vectors entering them).
inline constexpr double kBoundRounding = 16384.0;
inline constexpr double kMergeRounding = 512.0;

// The bound max|alpha_i| + 2 max|beta_i| of ||T_k|| (alpha(0..k-1), beta(0..k-2)).
double tridiagonal_norm(std::span<const double> alpha, std::span<const double> beta, int k);

// The rules of a check of a matrix of norm `norm`: `fixed` where its values
// are the larger, else kBoundRounding eps norm and kMergeRounding eps norm;
// the rule_scale of `fixed`.
LevelRules rules_for(const LevelRules& fixed, double norm);

struct RitzValue {
  double value = 0;
  double bound = 0;  // |beta_k s(k)|
};

struct FoundLevel {
  double energy = 0;  // the representative's
  double bound = 0;
  int copies = 0;
  int representative = 0;  // index into the Ritz values passed in
};

struct LevelCheck {
  std::vector<FoundLevel> levels;  // converged, below the limit, ascending
  int unconverged = 0;             // unconverged values whose interval reaches below the limit
  int unexplained = 0;             // of those, not near a level: rule (a) fails
};

// Ritz values of T_k (alpha(0..k-1), beta(0..k-2)) below `top`, ascending, into
// `values` (cleared first). Sturm bisection to the resolution of floating point.
void ritz_values_below(std::span<const double> alpha, std::span<const double> beta, int k, double top,
                       std::vector<double>& values);

// The smallest eigenvalue of T_k, by Sturm bisection.
double lowest_ritz_value(std::span<const double> alpha, std::span<const double> beta, int k);

// The levels below `limit` of the Ritz values `values` (any order) with their
// bounds, and rule (a). `values` should hold every Ritz value whose interval
// reaches below the limit.
LevelCheck find_levels(std::span<const RitzValue> values, double limit, const LevelRules& rules);

// Rule (a) and (b): `previous_levels` is the number of levels below the limit at
// the previous check (-1 before the first).
inline bool check_complete(const LevelCheck& c, int previous_levels) {
  return c.unexplained == 0 && static_cast<int>(c.levels.size()) == previous_levels;
}

}  // namespace wexla::lanczos
