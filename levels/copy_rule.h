#pragma once
// From the values of a plain Lanczos run to its levels: which values are
// converged, and which converged values are copies of one level.
//
// The input is one (value, bound) pair per eigenvalue of the Lanczos matrix:
// the value, and the residual bound within which an eigenvalue of the operator
// lies (both in one unit, of the caller's choice). The rules:
//   converged  bound <= bound_max (a value that is NaN never is); the others
//              are not levels: values still moving, or spurious.
//   copies     The plain recursion loses orthogonality and finds a converged
//              level again and again; its copies agree to rounding. Converged
//              values are taken in order of increasing bound (ties: input
//              order); each joins the level whose representative (its first,
//              best converged member) is nearest, if that lies within
//              merge_tol + bound + the representative's bound (on an equal
//              distance the higher one); otherwise it starts a level. Only
//              representatives are compared with, so the decisions depend on
//              the values and bounds alone.
//   levels     a level's energy and bound are its representative's; its
//              copies the number of converged values it holds.
// Levels closer than merge_tol (plus their bounds) cannot be told apart this way.
//
// Allocates its result and O(values) of work. Cost O(n log n) for n values
// when the levels are few against the values, O(n levels) at worst.
#include <span>
#include <vector>

namespace wexla::levels {

struct Value {
  double value = 0;
  double bound = 0;  // >= 0, or NaN (never converged)
};

struct Rules {
  double bound_max = 0;  // the unit of the values
  double merge_tol = 0;
};

struct Level {
  double energy = 0;       // the representative's value
  double bound = 0;        // the representative's bound
  int representative = 0;  // its index in the values
  int copies = 0;          // converged values merged into the level, the representative included
};

struct Merged {
  std::vector<Level> levels;  // every level, ascending energy
  std::vector<int> level_of;  // for each value the index of its level in `levels`, -1 if not converged
};

bool converged(const Value& v, const Rules& rules);

Merged merge_copies(std::span<const Value> values, const Rules& rules);

}  // namespace wexla::levels
