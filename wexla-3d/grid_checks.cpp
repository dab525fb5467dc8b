/*
 * Judges whether the grid can hold the levels, once from the options and once from the results.
 * check_grid_before_work() compares the radial range, the potential's cap and the limit with
 * water's zero-point energy before anything is solved. After the solve, diagnose_run() runs
 * check_blocks() and then check_levels_on_grid(), which marks doubtful labels in the table and
 * records a failure for each kind of trouble. Last it copies the warnings and the outcome into the
 * table, so it has to run before the table is written. Level energies and the cap are both counted
 * from the potential's minimum.
 */
#include "wexla-3d/grid_checks.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "assignment/projection.h"
#include "common/format.h"
#include "common/option_reader.h"
#include "output/format_string.h"
#include "potential/bdata.h"
#include "rovib/well.h"

namespace wexla::app3d {

using output::format;

namespace {

std::string g6(double x) { return format("%g", x); }

// The bounds of a range that holds a stretch of `energy` hartree: its
// turning points with kRangeMargin outside them, rounded outward to the
// hundredth of a bohr, within the meant distances.
struct RangeNeeded {
  double r_min, r_max;
};
RangeNeeded range_needed(double energy) {
  const rovib::TurningPoints t = rovib::turning_points(energy);
  // Rounding goes outward, so that the printed bounds are never tighter than the needed ones:
  // 1.237 becomes 1.23 at the inner end and 3.412 becomes 3.42 at the outer end.
  return {std::max(0.0, std::floor((t.inner - kRangeMargin) * 100) / 100),
          std::min(rovib::kMaxMeantDistance, std::ceil((t.outer + kRangeMargin) * 100) / 100)};
}

std::vector<int> numbers_where(const Table& t, const auto& pick) {
  std::vector<int> n;
  for (const LevelRow& r : t.rows) {
    if (pick(r)) n.push_back(r.number);
  }
  return n;
}

void mark_uncertain(Table& t, std::span<const int> numbers) {
  // Level numbers start at 1 and must equal the row's position plus one; with rows filtered or
  // reordered, this would mark the wrong label. The reason is added as a bit, so earlier reasons
  // stay and marking twice changes nothing.
  for (const int n : numbers) t.rows[static_cast<std::size_t>(n - 1)].label.reasons |= assignment::kReasonGrid;
}

// "levels 3-5 lie", "level 7 lies": the levels as the subject of `verb`
// (given in the plural), and the end of the sentence about their labels.
std::string levels_do(std::span<const int> numbers, const std::string& verb) {
  if (numbers.size() != 1) return level_list(numbers) + " " + verb;
  // A single level needs the singular: "lie" becomes "lies", and a verb in "ch" takes "es", as
  // "reach" does.
  return level_list(numbers) + " " + verb + (verb.ends_with("ch") ? "es" : "s");
}
const char* labels_marked(std::span<const int> numbers) {
  return numbers.size() == 1 ? "its label is marked uncertain" : "their labels are marked uncertain";
}

}  // namespace

void check_grid_before_work(const Options& o) {
  const rovib::BasisParameters& b = o.basis;
  if (b.r_max > rovib::kMaxMeantDistance) {
    command_line_error(
        format("--r-max %s: the surface is meant for Radau distances up to %g bohr (a stretched bond "
               "is at its dissociation plateau there, and beyond 8 bohr the fit falls again, which no "
               "molecule does); expected --r-max at most %g",
               g6(b.r_max).c_str(), rovib::kMaxMeantDistance, rovib::kMaxMeantDistance));
  }
  // Dividing by kAutocm turns cm-1 into hartree, the unit that reach_energy() and turning_points()
  // work in here.
  const double zero_point = rovib::kZeroPointEnergyCm1 / kAutocm;
  if (rovib::reach_energy(b.r_min, b.r_max, kRangeMargin) <= zero_point) {
    const rovib::TurningPoints t = rovib::turning_points(zero_point);
    const RangeNeeded need = range_needed(zero_point);
    command_line_error(
        format("the radial range --r-min %s to --r-max %s bohr cannot hold the ground level: along "
               "one O-H stretch it reaches from %.3f to %.3f bohr, and the range must extend %g bohr "
               "beyond (--r-min at most %.2f, --r-max at least %.2f)",
               g6(b.r_min).c_str(), g6(b.r_max).c_str(), t.inner, t.outer, kRangeMargin, need.r_min, need.r_max));
  }
  const double cap_cm1 = b.ceiling * kAutocm;
  if (cap_cm1 <= rovib::kZeroPointEnergyCm1) {
    command_line_error(
        format("--ceiling %s hartree (%s cm-1 above the minimum) caps the potential below water's "
               "lowest level (%.1f cm-1 above the minimum); expected a cap above %.4f hartree",
               g6(b.ceiling).c_str(), short_fixed(cap_cm1, 1).c_str(), rovib::kZeroPointEnergyCm1,
               rovib::kZeroPointEnergyCm1 / kAutocm));
  }
  // The limit counts from the lowest level but the cap from the minimum, so the zero-point energy
  // is added first. With a cap of 30000 cm-1 and a zero point of 4600, a limit of 25400 is refused
  // and 25399 passes.
  if (o.limit_cm1 + rovib::kZeroPointEnergyCm1 >= cap_cm1) {
    command_line_error(
        format("--limit %s: its levels would lie above the potential's cap, --ceiling %s hartree "
               "(%s cm-1 above the minimum, the lowest level %.1f above it), where the grid's "
               "potential is flat and its states are not water's; expected a limit below %s cm-1 "
               "or a higher --ceiling",
               g6(o.limit_cm1).c_str(), g6(b.ceiling).c_str(), short_fixed(cap_cm1, 1).c_str(),
               rovib::kZeroPointEnergyCm1, short_fixed(cap_cm1 - rovib::kZeroPointEnergyCm1, 1).c_str()));
  }
}

// Sums the squares of the vector on the outermost points. The sums are shares of the density only
// if the vector is normalized to 1, and `full` must hold n1 * n2 * nx values.
EdgeWeights edge_weights(int n1, int n2, int nx, std::span<const double> full) {
  EdgeWeights w;
  for (int i = 0; i < n1; ++i) {
    for (int j = 0; j < n2; ++j) {
      const bool radial_edge = i == 0 || j == 0 || i == n1 - 1 || j == n2 - 1;
      // The angular index runs fastest, then the second distance. With n2 = 10 and nx = 20, the
      // point i = 1, j = 2, k = 3 is at (10 + 2) * 20 + 3 = 243. The casts come before the
      // products, so a large grid does not overflow int.
      const std::size_t at =
          (static_cast<std::size_t>(i) * static_cast<std::size_t>(n2) + static_cast<std::size_t>(j)) *
          static_cast<std::size_t>(nx);
      for (int k = 0; k < nx; ++k) {
        const double p = full[at + static_cast<std::size_t>(k)] * full[at + static_cast<std::size_t>(k)];
        // A point at both a radial and an angular end counts in both sums, so the two may not be
        // added to get a total.
        if (radial_edge) w.radial += p;
        if (k == 0 || k == nx - 1) w.angular += p;
      }
    }
  }
  return w;
}

// The checks after the first test are independent: one level can fail several, and each failed
// check adds one sentence that names all its levels. Rows must be in ascending energy, because the
// first is taken as the lowest and the last as the highest.
void check_levels_on_grid(Table& t, Diagnosis& d) {
  if (t.rows.empty()) return;
  const rovib::BasisParameters& b = t.basis;
  const double lowest = t.rows.front().energy_cm1;
  // The molecule's zero-point energy (water's unless chosen); not checked
  // for a molecule given by its masses, whose zero-point energy is not known.
  const double zero_point = t.molecule.zero_point_cm1;
  // The tolerance is a fraction of the zero-point energy, and a lowest level too high or too low
  // fails alike. The positive test also skips a molecule whose value is left at zero.
  if (zero_point > 0 && std::fabs(lowest - zero_point) > kZeroPointTolerance * zero_point) {
    for (LevelRow& r : t.rows) r.label.reasons |= assignment::kReasonGrid;
    d.fail(
        format("the lowest level lies at %s cm-1, %s cm-1 from %s's zero-point energy on this surface (%.1f "
               "cm-1): this grid does not hold the molecule and its levels are not %s's; widen the radial range "
               "or enlarge the grid (--r-min, --r-max, --nr, --nx, --ceiling); every label is marked uncertain",
               short_fixed(lowest, 1).c_str(), short_fixed(std::fabs(lowest - zero_point), 1).c_str(),
               t.molecule.is_water() ? "water" : t.molecule.name.c_str(), zero_point,
               t.molecule.is_water() ? "water" : t.molecule.name.c_str()));
  }

  const double cap_cm1 = b.ceiling * kAutocm;
  const std::vector<int> above_cap = numbers_where(t, [&](const LevelRow& r) { return r.energy_cm1 >= cap_cm1; });
  if (!above_cap.empty()) {
    mark_uncertain(t, above_cap);
    d.fail(
        format("%s above the potential's cap (--ceiling %s hartree, %s cm-1 above the minimum), on the flat "
               "cap and not in the molecule (raise --ceiling); %s",
               levels_do(above_cap, "lie").c_str(), g6(b.ceiling).c_str(), short_fixed(cap_cm1, 1).c_str(),
               labels_marked(above_cap)));
  }

  const double reach_cm1 = rovib::reach_energy(b.r_min, b.r_max, kRangeMargin) * kAutocm;
  const std::vector<int> reaching = numbers_where(t, [&](const LevelRow& r) { return r.energy_cm1 > reach_cm1; });
  if (!reaching.empty()) {
    mark_uncertain(t, reaching);
    // The highest level sets the range to suggest, so one widening serves all the levels named.
    // The min and max in the message keep an end that is already far enough out, so the advice
    // never narrows the range.
    const RangeNeeded need = range_needed(t.rows.back().energy_cm1 / kAutocm);
    d.fail(format(
        "%s above %s cm-1 above the minimum, where a stretch along one distance reaches within %g bohr of "
        "the ends of the radial range (%s to %s bohr) and the grid makes every function vanish: widen it to "
        "%.2f to %.2f bohr (--r-min, --r-max); %s",
        levels_do(reaching, "lie").c_str(), short_fixed(reach_cm1, 1).c_str(), kRangeMargin, g6(b.r_min).c_str(),
        g6(b.r_max).c_str(), std::min(b.r_min, need.r_min), std::max(b.r_max, need.r_max), labels_marked(reaching)));
  }

  // The edge weights must have been filled in for each row before this point; here they are only
  // compared with the threshold, and a weight equal to it passes.
  const std::vector<int> radial = numbers_where(t, [](const LevelRow& r) { return r.edge.radial > kEdgeRadial; });
  if (!radial.empty()) {
    mark_uncertain(t, radial);
    d.fail(
        format("%s more than %g %% of the density on the first and last radial points: %d radial points cannot "
               "hold it (raise --nr); %s",
               levels_do(radial, "hold").c_str(), 100 * kEdgeRadial, b.nr, labels_marked(radial)));
  }
  const std::vector<int> angular = numbers_where(t, [](const LevelRow& r) { return r.edge.angular > kEdgeAngular; });
  if (!angular.empty()) {
    mark_uncertain(t, angular);
    d.fail(
        format("%s more than %g %% of the density on the first and last angular points: %d angular points "
               "cannot hold it (raise --nx); %s",
               levels_do(angular, "hold").c_str(), 100 * kEdgeAngular, b.nx, labels_marked(angular)));
  }
}

Diagnosis diagnose_run(Table& table, std::optional<int> max_steps) {
  Diagnosis diagnosis;
  // Runs first, so its warnings lead the list. It also reports an empty table, which is why the
  // check on the next line can return without a word when there are no rows.
  check_blocks(table, max_steps, diagnosis);
  check_levels_on_grid(table, diagnosis);
  // A copy, so the returned diagnosis keeps its own warnings for the caller.
  table.warnings = diagnosis.warnings;
  table.complete = !diagnosis.incomplete;
  return diagnosis;
}

}  // namespace wexla::app3d
