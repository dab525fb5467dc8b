/*
 * Builds the warning texts of a finished run, one summary per kind of trouble, and returns an
 * empty string where there is nothing to report. For eigenvalues flagged as unconverged, it tests
 * the values against the tridiagonal matrix itself: Sturm counts on both sides of a value tell
 * whether an eigenvalue lies within the tolerance, and bisection gives the distance printed beside
 * it. Values that are not finite are left out of that test and get their own summary, as do
 * numbers too wide for their report field.
 */
#include "wexla-2/ql_check.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "common/format.h"
#include "potential/constants.h"

namespace wexla {
namespace {

std::string short_number(double x) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1e", x);
  return buf;
}

// Distance from theta to the nearest eigenvalue of T_n, by bisection.
double distance_to_eigenvalue(const SturmMatrix& t, double theta) {
  // With `below` eigenvalues under theta, only numbers below and below + 1 can be nearest: for n =
  // 5 and below = 2, the second and the third. At either end of the spectrum one neighbour is
  // missing, and the infinite start value lets the other win.
  const int n = t.order();
  const int below = t.count(n, theta);
  double d = std::numeric_limits<double>::infinity();
  if (below >= 1) d = std::fmin(d, std::fabs(theta - t.eigenvalue(n, below)));
  if (below < n) d = std::fmin(d, std::fabs(t.eigenvalue(n, below + 1) - theta));
  return d;
}

// `lines` may hold just the first few of `total` lines: {3, 7} with total 5 gives "3, 7 and 3
// more".
std::string line_list(const std::vector<int>& lines, int total) {
  std::string out;
  out.reserve(12 * lines.size() + 32);
  for (std::size_t j = 0; j < lines.size(); ++j) out += (j > 0 ? ", " : "") + std::to_string(lines[j]);
  if (total > static_cast<int>(lines.size())) out += " and " + std::to_string(total - lines.size()) + " more";
  return out;
}

}  // namespace

std::string unconverged_summary(const SturmMatrix& matrix, std::span<const double> eigenvalues,
                                std::span<const bool> unconverged, std::string_view report) {
  const int n = static_cast<int>(eigenvalues.size());
  std::vector<int> flagged;
  flagged.reserve(eigenvalues.size());
  for (int i = 1; i <= n; ++i) {
    // Flagged numbers are 1-based level lines, hence the - 1 at each later lookup.
    if (unconverged[i - 1] && std::isfinite(eigenvalues[i - 1])) flagged.push_back(i);
  }
  if (flagged.empty()) return "";
  const int count = static_cast<int>(flagged.size());
  // Counts cannot resolve below their pivot floor (entries near underflow).
  const double eps = std::numeric_limits<double>::epsilon();
  // The rounding part scales with the matrix norm, so the same relative accuracy is asked of large
  // and small matrices.
  const double tol = kQlCheckTolerance * eps * matrix.norm() + 4.0 * matrix.pivmin();
  const bool checkable =
      std::isfinite(tol) && std::isfinite(matrix.lower_bound()) && std::isfinite(matrix.upper_bound());
  // The checked values are the first `checked` entries of `flagged`, so index j means the same
  // value in `flagged`, `shifts` and `counts`.
  const int checked = checkable ? std::min(count, kQlCheckMax) : 0;

  // Two shifts per value, counted side by side.
  std::vector<double> shifts(2 * static_cast<std::size_t>(checked));
  std::vector<int> counts(shifts.size());
  for (int j = 0; j < checked; ++j) {
    const double theta = eigenvalues[flagged[j] - 1];
    shifts[2 * j] = theta - tol;
    shifts[2 * j + 1] = theta + tol;
  }
  if (checked > 0) matrix.counts(n, shifts, counts);

  // Storage for the listed lines taken once (about 30 characters each).
  std::string listed;
  listed.reserve(32 * kQlCheckListed + 32);
  std::vector<int> wrong;
  wrong.reserve(kQlCheckListed);
  int wrong_count = 0;
  for (int j = 0; j < count; ++j) {
    const int line = flagged[j];
    if (j < kQlCheckListed) {
      listed += (j > 0 ? ", " : "") + std::to_string(line);
      if (j < checked) {
        // Bisection runs for listed lines only, which bounds its cost however many values are
        // flagged.
        listed += " (" + short_number(distance_to_eigenvalue(matrix, eigenvalues[line - 1]) * kAutocm) + " cm-1)";
      }
    }
    // Counts 4 and 5 put one eigenvalue between the two shifts; 4 and 4 put none there, so the
    // value is wrong.
    if (j < checked && !(counts[2 * j] < counts[2 * j + 1])) {
      // The list stops growing at its limit while the count goes on, and line_list turns the
      // difference into "more".
      if (static_cast<int>(wrong.size()) < kQlCheckListed) wrong.push_back(line);
      ++wrong_count;
    }
  }
  if (count > kQlCheckListed) listed += " and " + std::to_string(count - kQlCheckListed) + " more";

  const std::string tol_text = short_number(tol * kAutocm) + " cm-1";
  // One unchecked value is enough to keep the warning prefix; an uncheckable matrix has checked =
  // 0 and so gets it too.
  const bool all_good = checked == count && wrong_count == 0;
  std::string out = all_good ? "wexla-2: " : "wexla-2: warning: ";
  out += std::to_string(count) + " of " + std::to_string(n) +
         " eigenvalues did not converge in 30 QL iterations, at level line" + (count > 1 ? "s " : " ") + listed +
         " of " + std::string(report) + ": ";
  if (!checkable) {
    return out + "not checked, the Lanczos matrix holds numbers that are not finite or too large to count with";
  }
  if (all_good) {
    return out + (count > 1 ? "each is" : "it is") + " within " + tol_text +
           " of an eigenvalue of the Lanczos matrix (Sturm bisection, distance in brackets), so " +
           (count > 1 ? "these lines hold good values" : "the line holds a good value");
  }
  if (wrong_count > 0) {
    out += std::to_string(wrong_count) + " of them " + (wrong_count > 1 ? "are" : "is") + " wrong, not within " +
           tol_text + " of any eigenvalue of the Lanczos matrix (Sturm bisection): line" +
           (wrong_count > 1 ? "s " : " ") + line_list(wrong, wrong_count);
  } else {
    out += "the " + std::to_string(checked) + " checked are within " + tol_text +
           " of an eigenvalue of the Lanczos matrix (Sturm bisection)";
  }
  if (checked < count) out += "; " + std::to_string(count - checked) + " not checked";
  return out;
}

std::string non_finite_summary(std::span<const double> energies, std::string_view report,
                               std::string_view coefficients) {
  int count = 0;
  int first = 0;
  for (std::size_t i = 0; i < energies.size(); ++i) {
    if (std::isfinite(energies[i])) continue;
    // The post-increment makes this true at the first hit only, so `first` keeps the lowest line,
    // 1-based.
    if (count++ == 0) first = static_cast<int>(i) + 1;
  }
  if (count == 0) return "";
  return "wexla-2: warning: " + std::to_string(count) + " of " + std::to_string(energies.size()) + " level lines of " +
         std::string(report) + " hold an energy that is not a finite number, the first line " + std::to_string(first) +
         " (" + general_number(energies[first - 1]) + "); " + std::string(coefficients) + " may hold non-numbers";
}

std::string overflow_summary(const FieldOverflow& overflow, std::int32_t kl, std::string_view report) {
  if (overflow.lines == 0) return "";
  return "wexla-2: warning: " + std::to_string(overflow.lines) + " of " + std::to_string(kl) + " level lines of " +
         std::string(report) + " hold a number too wide for its field, written as asterisks, the first level line " +
         std::to_string(overflow.first) + " (an energy of 1e7 cm-1 or more, -1e6 or less, does not fit F20.12)";
}

}  // namespace wexla
