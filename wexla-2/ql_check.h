#pragma once
// What wexla-2 says on its error stream about level lines that may not be what
// they seem, one line per kind, after the report is complete.
//
// Values the QL sweep gave up on. After 30 iterations imtql2 keeps the value
// where the iteration stopped; in a long Lanczos run these are copies of
// converged levels and usually right. Each is checked against the same matrix
// T_kl by Sturm counts (tridiagonal/sturm.h): the value theta is a true
// eigenvalue to within tol when count(theta - tol) < count(theta + tol), with
//   tol = 1e4 eps ||T|| + 4 pivmin   (||T|| = max|alpha| + 2 max|beta(1..kl-1)|,
//   pivmin the counts' pivot floor, about 2.2e-308: it matters only for entries
//   near underflow, which the counts cannot resolve),
// 4.0e-06 cm-1 for the water run: far below anything the report's users read,
// far above the rounding of either method (the values of that run lie within
// 20 eps ||T||, 7e-9 cm-1, of an eigenvalue). For the first
// 20 values the distance to the nearest eigenvalue (bisected) is printed. One
// line, e.g.
//   "wexla-2: 9 of 10000 eigenvalues did not converge in 30 QL iterations, at
//    level lines 52 (1.5e-10 cm-1), 54 (2.4e-10 cm-1), ... of wexla-2.out: each
//    is within 4.0e-06 cm-1 of an eigenvalue of the Lanczos matrix (Sturm
//    bisection, distance in brackets), so these lines hold good values"
// and when some are not within tol, "warning:" and the lines that are wrong.
// At most 2000 values are checked (2 counts of order kl each); more are named
// as not checked.
//
// Values that are not finite numbers (a ck.dat holding NaN or infinities) and
// lines holding a number too wide for its field (asterisks, as the format
// defines) get one warning line each, naming how many and the first line.
#include <cstdint>
#include <span>
#include <string>

#include "report/writer.h"
#include "tridiagonal/sturm.h"

namespace wexla {

inline constexpr double kQlCheckTolerance = 1e4;  // times eps ||T||
inline constexpr int kQlCheckListed = 20;
inline constexpr int kQlCheckMax = 2000;

// The line about the values QL gave up on, "" when there are none. `matrix` is
// T_kl as loaded (before the eigen step destroyed it), `eigenvalues` the kl
// values in hartree and `unconverged` their flags (QlWatch), in ascending order.
std::string unconverged_summary(const SturmMatrix& matrix, std::span<const double> eigenvalues,
                                std::span<const bool> unconverged, std::string_view report);

// The line about non-finite values among `energies` (cm-1), "" when none.
std::string non_finite_summary(std::span<const double> energies, std::string_view report,
                               std::string_view coefficients);

// The line about level lines with asterisks, "" when none.
std::string overflow_summary(const FieldOverflow& overflow, std::int32_t kl, std::string_view report);

}  // namespace wexla
