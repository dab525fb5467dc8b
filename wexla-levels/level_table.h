#pragma once
// From the report's lines to the table of distinct converged levels.
//
// Residual bound. For the eigenvalue theta_i of T_kl with normalised eigenvector
// s_i, the Lanczos residual norm is |beta(kl) s_i(kl)|, and the report's z(i,2) is
// s_i(kl). So
//   bound_i = |beta(kl)| * |z(i,2)| * kAutocm   (cm-1, 219474.64 per hartree)
// bounds the distance from theta_i to an eigenvalue of the full Hamiltonian (up to
// the rounding of the recursion, about eps * ||T||).
//
// Converged values and copies: the rules of levels/copy_rule.h on the pairs
// (E_i, bound_i), in cm-1, with bound_max and merge_tol below. A level's energy
// and bound are its representative's; values that are not converged are not
// levels. Levels closer than merge_tol cannot be told apart this way;
// merge_tol defaults to a few thousand units of rounding of the matrix norm,
// far below any level spacing of the problem. A line whose energy is NaN (not
// readable as a number) is neither.
//
// Symmetry under exchange of the bonds. z(i,3) is the projection of the vector of
// component sums (symmetric under the exchange) on the Ritz vector: large for a
// symmetric (A1) state, zero but for the slight asymmetry of the surface for an
// antisymmetric (B2) one. A copy's Ritz vector may be shorter than one, so a
// level's weight is the largest |z(i,3)| of its copies, w. The scale W is the
// largest w of the levels below emax (a symmetric level). With r = log10(w / W):
//   r >= a1_min           A1
//   r <= b2_max           B2
//   in between            mixed (the weight does not decide)
// Near-coincident pairs: where two adjacent levels lie within pair_gap of each
// other, they are an A1 and a B2 state that the asymmetry of the surface mixes
// (two levels of one symmetry repel and do not come so close). Unless both are B2
// by the rule above, the state with the larger weight, the mostly symmetric one,
// is labelled A1 and its partner B2; both carry the partner's number.
//
// Defaults (norm = max|alpha| + 2 max|beta| in cm-1, eps = 2.2e-16): bound_max =
// sqrt(eps) * norm, merge_tol = 4096 eps * norm, a1_min = -2.5, b2_max = -3.5,
// pair_gap = 1 cm-1.
#include <string>
#include <vector>

#include "potential/constants.h"  // kAutocm, cm-1 per hartree
#include "report/reader.h"

namespace wexla {

struct Thresholds {
  double emax = 30000.0;  // cm-1: levels below this are listed
  double bound_max = 0;   // cm-1
  double merge_tol = 0;   // cm-1
  double a1_min = -2.5;   // log10 of the relative weight
  double b2_max = -3.5;
  double pair_gap = 1.0;  // cm-1
};

// The defaults above for a matrix of norm `norm_cm1` (cm-1); emax 30000.
Thresholds default_thresholds(double norm_cm1);

enum class Symmetry { a1, b2, mixed };
const char* symmetry_name(Symmetry s);  // "A1", "B2", "mixed"
// The rule above for a relative weight w / W (0 gives B2).
Symmetry classify_symmetry(double weight, const Thresholds& t);

struct Level {
  int number = 0;           // 1, 2, ... in ascending energy
  double energy = 0;        // cm-1 (the representative's value)
  double above_lowest = 0;  // energy - energy of level 1, cm-1
  Symmetry symmetry = Symmetry::mixed;
  double bound = 0;   // residual bound of the representative, cm-1
  int copies = 0;     // converged values merged into this level
  double weight = 0;  // w / W, the relative weight the symmetry rule reads (0..1)
  int partner = 0;    // number of the near-coincident A1/B2 partner, 0 if none
  int line = 0;       // report index i of the representative
};

struct Unconverged {
  int line = 0;       // report index i
  double energy = 0;  // cm-1
  double bound = 0;   // cm-1
};

struct LevelTable {
  std::string report_name;  // the files the table was made from (set by the caller)
  std::string coefficient_name;
  Thresholds thresholds;
  int kl = 0;
  double beta_kl = 0;                    // hartree
  double norm = 0;                       // cm-1
  double weight_scale = 0;               // W
  std::vector<Level> levels;             // below emax, ascending
  std::vector<Unconverged> unconverged;  // values below emax that are not converged
};

// Builds the table. `beta_kl` is beta(kl) in hartree, `norm_cm1` the matrix norm
// in cm-1 (kept for the record). Groups the whole report, lists what lies below
// thresholds.emax. Cost O(kl log kl).
LevelTable build_level_table(const Report& report, double beta_kl, double norm_cm1, const Thresholds& t);

}  // namespace wexla
