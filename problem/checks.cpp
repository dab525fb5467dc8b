/*
 * Judges whether a grid can hold the levels asked for, first from the options alone and then from
 * the levels found. Before the work, check_grid_before_work and build_grids end in a command line
 * error that says which options to change. After it, diagnose runs the checks that suit the table,
 * which gather sentences in a Diagnosis and, for levels the grid holds badly, set a reason bit on
 * the row's label. The Diagnosis then gives the table its warnings and its `complete` flag.
 * Energies in cm-1 are counted from the potential's minimum, but limits from the lowest level, so
 * the two cannot be compared without adding the zero-point energy.
 */
#include "problem/checks.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "assignment/projection.h"
#include "common/fatal.h"
#include "common/format.h"
#include "common/option_reader.h"
#include "lanczos/solver.h"
#include "output/format_string.h"
#include "potential/constants.h"
#include "rovib/well.h"

namespace wexla::problem {

using output::format;

namespace {

std::string g6(double x) { return format("%g", x); }

// The bounds of a range that holds a stretch of `energy` hartree: its
// turning points with kRangeMargin outside them, rounded outward to the
// hundredth of a bohr, within the meant distances.
struct RangeNeeded {
  double r_min, r_max;
};
// Works in hundredths: an inner bound of 1.2345 becomes 123.45, then 123, then 1.23, and an outer
// bound of 2.9012 becomes 2.91. Rounding outward means the values printed with two decimals still
// leave the full margin, unless 0 or kMaxMeantDistance cuts them off.
RangeNeeded range_needed(double energy) {
  const rovib::TurningPoints t = rovib::turning_points(energy);
  return {std::max(0.0, std::floor((t.inner - kRangeMargin) * 100) / 100),
          std::min(rovib::kMaxMeantDistance, std::ceil((t.outer + kRangeMargin) * 100) / 100)};
}

// Whose lowest level the checks before the work compare with: "water's",
// "D2O's", "the molecule's estimated" (given by its masses).
std::string whose(const rovib::Isotopologue& m) {
  if (m.is_water()) return "water's";
  return m.named ? m.name + "'s" : std::string("the molecule's estimated");
}

std::vector<int> numbers_where(const Table& t, const auto& pick) {
  std::vector<int> n;
  for (const LevelRow& r : t.rows) {
    if (pick(r)) n.push_back(r.number);
  }
  return n;
}

// A level's number is its row's position counted from 1, so level n is rows[n - 1]. Setting the
// bit twice does no harm, and a level may fail several checks.
void mark_uncertain(Table& t, std::span<const int> numbers) {
  for (const int n : numbers) t.rows[static_cast<std::size_t>(n - 1)].label.reasons |= assignment::kReasonGrid;
}

// "levels 3-5 lie", "level 7 lies": the levels as the subject of `verb`
// (given in the plural), and the end of the sentence about their labels.
std::string levels_do(std::span<const int> numbers, const std::string& verb) {
  // Exactly one level takes the singular: "lie" becomes "lies", and a verb in "ch" such as "reach"
  // becomes "reaches".
  if (numbers.size() != 1) return level_list(numbers) + " " + verb;
  return level_list(numbers) + " " + verb + (verb.ends_with("ch") ? "es" : "s");
}
const char* labels_marked(std::span<const int> numbers) {
  return numbers.size() == 1 ? "its label is marked uncertain" : "their labels are marked uncertain";
}

// What a block that stopped early may miss, in words.
std::string missing_text(int found, int unexplained, double expected) {
  // `expected` is an estimate, `unexplained` a lower bound. With 7 found and 10.4 expected, beyond
  // is 10 - 7 = 3: 2 unexplained give "at least 2 and up to about 3 missing", 3 give "at least 3
  // missing", and 0 give "up to about 3 missing". An estimate below the number found counts as 0.
  const int beyond = static_cast<int>(std::max(0.0, std::round(expected) - found));
  if (unexplained > 0) {
    return beyond > unexplained ? format("at least %d and up to about %d missing", unexplained, beyond)
                                : format("at least %d missing", unexplained);
  }
  return beyond > 0 ? format("up to about %d missing (new levels were still appearing)", beyond)
                    : std::string("more may be missing (new levels were still appearing)");
}

}  // namespace

// Needs only the options and the molecule's estimated zero-point energy, so a hopeless run is
// refused before any grid is built. The tests go from the general to the particular: the surface's
// own range, room for the ground level, a cap above it, then the limit.
void check_grid_before_work(const Definition& d, double limit_cm1) {
  const rovib::BasisParameters& b = d.grid.basis;
  if (b.r_max > rovib::kMaxMeantDistance) {
    command_line_error(
        format("--r-max %s: the surface is meant for Radau distances up to %g bohr (a stretched bond "
               "is at its dissociation plateau there, and beyond 8 bohr the fit falls again, which no "
               "molecule does); expected --r-max at most %g",
               g6(b.r_max).c_str(), rovib::kMaxMeantDistance, rovib::kMaxMeantDistance));
  }
  const double zero_point_cm1 = d.molecule.zero_point_estimate_cm1();
  const double zero_point = zero_point_cm1 / kAutocm;
  // reach_energy is the energy at which a stretch comes within kRangeMargin of an end of the
  // range. If the ground level is not below it, no level can fit, and the message gives the range
  // that would do.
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
  if (cap_cm1 <= zero_point_cm1) {
    command_line_error(format(
        "--ceiling %s hartree (%s cm-1 above the minimum) caps the potential below %s "
        "lowest level (%.1f cm-1 above the minimum); expected a cap above %.4f hartree",
        g6(b.ceiling).c_str(), short_fixed(cap_cm1, 1).c_str(), whose(d.molecule).c_str(), zero_point_cm1, zero_point));
  }
  // The limit starts at the lowest level and the cap at the minimum, hence the sum. With a
  // zero-point energy of 4600 cm-1 and a cap at 21900, a limit of 20000 is refused since 24600 is
  // above the cap, and the message asks for one below 17300.
  if (limit_cm1 + zero_point_cm1 >= cap_cm1) {
    command_line_error(
        format("--limit %s: its levels would lie above the potential's cap, --ceiling %s hartree "
               "(%s cm-1 above the minimum, the lowest level %.1f above it), where the grid's "
               "potential is flat and its states are not %s; expected a limit below %s cm-1 "
               "or a higher --ceiling",
               g6(limit_cm1).c_str(), g6(b.ceiling).c_str(), short_fixed(cap_cm1, 1).c_str(), zero_point_cm1,
               d.molecule.is_water() ? "water's" : "the molecule's", short_fixed(cap_cm1 - zero_point_cm1, 1).c_str()));
  }
}

void build_grids(const Definition& d, const std::function<void()>& build) {
  try {
    build();
  } catch (const Fatal& f) {
    // Only the stop status is reworded as a matter of options; any other fatal error goes on
    // unchanged to the caller.
    if (f.status() != kStopStatus) throw;
    const rovib::BasisParameters& b = d.grid.basis;
    const rovib::Isotopologue& m = d.molecule;
    const std::string molecule =
        m.named ? m.name + " (--isotopologue)"
                : format("the masses %s, %s, %s u (--masses)", g6(m.m1).c_str(), g6(m.m2).c_str(), g6(m.m3).c_str());
    // A symmetric molecule has one radial count for both distances; otherwise each distance has
    // its own option, and both are named.
    const std::string points =
        m.symmetric() ? format("%d (--nr)", b.nr) : format("%d and %d (--nr1, --nr2)", b.nr, d.grid.nr2);
    command_line_error(
        format("the potential-optimized radial grids cannot be built: their eigensolver stopped (\"%s\") on the "
               "reference potential of %s, %d sine points in (%s, %s) bohr (--nr-primitive, --r-min, --r-max), %s "
               "optimized points, the potential capped at %s hartree (--ceiling); expected masses within the ranges of "
               "--masses or another radial grid",
               f.line().c_str(), molecule.c_str(), b.nr_primitive, g6(b.r_min).c_str(), g6(b.r_max).c_str(),
               points.c_str(), g6(b.ceiling).c_str()));
  }
}

// Sums squared amplitudes, so the results are fractions of the density only if the vector has unit
// norm. A point on both a radial and an angular edge adds to both sums, but one on two radial
// edges adds to `radial` once. With n1 = n2 = 3, only i = j = 1 is not a radial edge.
EdgeWeights edge_weights(ProductGridView<const double> full) {
  const ProductGridShape& s = full.shape();
  EdgeWeights w;
  for (int i = 0; i < s.n1; ++i) {
    for (int j = 0; j < s.n2; ++j) {
      const bool radial_edge = i == 0 || j == 0 || i == s.n1 - 1 || j == s.n2 - 1;
      for (int k = 0; k < s.nx; ++k) {
        const double p = full(i, j, k) * full(i, j, k);
        if (radial_edge) w.radial += p;
        if (k == 0 || k == s.nx - 1) w.angular += p;
      }
    }
  }
  return w;
}

void check_blocks(const Table& t, std::optional<int> max_steps, Diagnosis& d) {
  // max_steps serves only to word the message: without a value the cap is described as the default
  // of the solver's settings.
  const std::string cap = max_steps ? format("--max-steps %d", *max_steps)
                                    : format("%d steps, the default of --max-steps", lanczos::Settings().max_steps);
  for (const BlockRun& s : t.runs) {
    if (s.converged) continue;
    const std::string name = block_text(s.block.key);
    int found = 0;
    for (const LevelRow& r : t.rows) found += r.key == s.block.key ? 1 : 0;
    const double block_expected = expected_levels(t.molecule(), s.block, t.limit_cm1);
    std::string line = format(
        "%s block stopped at the step cap (%s) before its levels up to %s cm-1 above the lowest were complete: "
        "%d found, %s",
        name.c_str(), cap.c_str(), short_fixed(t.limit_cm1, 1).c_str(), found,
        missing_text(found, s.unexplained, block_expected).c_str());
    // The ground state has no nodes and is therefore symmetric under exchange, so it is never a b2
    // level. An empty b2 block leaves the lowest level known, while another empty block may be the
    // one that should have held it.
    if (s.block.key.exchange != rovib::Block::b2 && found == 0) {
      line += "; without an " + name + " level the lowest level, and the limit it fixes, are not known";
    }
    d.fail(line + " (raise --max-steps, or --bound-max)");
  }
  // Fails even if each block converged, since a table for J = 0 should hold at least the ground
  // level.
  if (t.rows.empty()) d.fail("no level was found: the table is empty");
}

// Relies on rows in ascending energy: the first is taken as the lowest level and the last as the
// highest.
void check_levels_on_grid(Table& t, Diagnosis& d) {
  if (t.rows.empty()) return;
  const rovib::BasisParameters& b = t.basis();
  const double lowest = t.rows.front().energy_cm1;
  // The molecule's zero-point energy; not checked for a molecule given by its
  // masses, whose zero-point energy is not known.
  const double zero_point = t.molecule().zero_point_cm1;
  // The tolerance is a fraction of the zero-point energy, and a deviation to either side counts.
  // The whole table is then marked, not just its first row, because the grid itself is at fault.
  if (zero_point > 0 && std::fabs(lowest - zero_point) > kZeroPointTolerance * zero_point) {
    for (LevelRow& r : t.rows) r.label.reasons |= assignment::kReasonGrid;
    const std::string name = rovib::common_name(t.molecule());
    d.fail(
        format("the lowest level lies at %s cm-1, %s cm-1 from %s's zero-point energy on this surface (%.1f "
               "cm-1): this grid does not hold the molecule and its levels are not %s's; widen the radial range "
               "or enlarge the grid (--r-min, --r-max, --nr, --nx, --ceiling); every label is marked uncertain",
               short_fixed(lowest, 1).c_str(), short_fixed(std::fabs(lowest - zero_point), 1).c_str(), name.c_str(),
               zero_point, name.c_str()));
  }

  const double cap_cm1 = b.ceiling * kAutocm;
  // Row energies already start at the minimum, so they compare with the cap directly, without the
  // zero-point energy that the limit needed before the work.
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
    // A range wide enough for the highest level also serves those below it. The message takes the
    // wider of this and the present range at each end, so it never advises narrowing one.
    const RangeNeeded need = range_needed(t.rows.back().energy_cm1 / kAutocm);
    d.fail(format(
        "%s above %s cm-1 above the minimum, where a stretch along one distance reaches within %g bohr of "
        "the ends of the radial range (%s to %s bohr) and the grid makes every function vanish: widen it to "
        "%.2f to %.2f bohr (--r-min, --r-max); %s",
        levels_do(reaching, "lie").c_str(), short_fixed(reach_cm1, 1).c_str(), kRangeMargin, g6(b.r_min).c_str(),
        g6(b.r_max).c_str(), std::min(b.r_min, need.r_min), std::max(b.r_max, need.r_max), labels_marked(reaching)));
  }

  // The threshold is a fraction and is printed as a percentage: 0.001 would read 0.1 %. Radial and
  // angular edges have separate thresholds, and a level over both appears in both messages.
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

void check_rotational_blocks(const Table& t, Diagnosis& d) {
  for (const BlockRun& r : t.runs) {
    if (r.converged) continue;
    d.fail(
        format("the block %s reached the step cap after %d steps with %d level%s found; at least %d "
               "may be missing: raise --max-steps",
               block_text(r.block.key).c_str(), r.steps, r.levels, r.levels == 1 ? "" : "s", r.unexplained));
  }
  // Goes straight to the warnings instead of through fail, so an empty table can still be
  // complete: the limit is counted from the J = 0 ground level, and the blocks of a higher J may
  // have nothing below it.
  if (t.rows.empty()) {
    d.warnings.push_back("no level found: the blocks of J = " + j_list_text(t.js()) + " have none up to " +
                         short_fixed(t.limit_cm1, 1) + " cm-1 above the J = 0 ground level (raise --limit)");
  }
}

// Replaces the table's earlier warnings instead of adding to them. The checks on the grid also
// change the rows' labels, so this has to run before the labels are shown.
void diagnose(Table& table, std::optional<int> max_steps) {
  Diagnosis diagnosis;
  if (table.rotational()) {
    check_rotational_blocks(table, diagnosis);
  } else {
    check_blocks(table, max_steps, diagnosis);
    check_levels_on_grid(table, diagnosis);
  }
  table.warnings = diagnosis.warnings;
  table.complete = !diagnosis.incomplete;
}

// Joins consecutive numbers, so the input should ascend: 1, 2, 3, 7 gives "levels 1-3 and 7". The
// cap of 12 counts items, not levels, and a long run such as 1-40 is one item.
std::string level_list(std::span<const int> numbers) {
  constexpr std::size_t kShown = 12;
  std::vector<std::string> items;
  std::size_t i = 0;
  while (i < numbers.size() && items.size() < kShown) {
    std::size_t j = i;
    while (j + 1 < numbers.size() && numbers[j + 1] == numbers[j] + 1) ++j;
    items.push_back(j == i ? std::to_string(numbers[i])
                           : std::to_string(numbers[i]) + "-" + std::to_string(numbers[j]));
    i = j + 1;
  }
  std::string text = numbers.size() == 1 ? "level " : "levels ";
  for (std::size_t k = 0; k < items.size(); ++k) {
    // "and" appears only if nothing is left out. Thirteen numbers with gaps between them give
    // twelve items joined by commas, then ", ... (13 levels)", where the count covers the whole
    // list.
    const bool last = k + 1 == items.size() && i == numbers.size();
    text += (k == 0 ? "" : last ? " and " : ", ") + items[k];
  }
  if (i < numbers.size()) text += ", ... (" + std::to_string(numbers.size()) + " levels)";
  return text;
}

}  // namespace wexla::problem
