/*
 * Solves a table's problem again on grids enlarged in one direction at a time, pairs the levels
 * found with the table's rows, and words the differences. check_convergence fills a
 * ConvergenceCheck indexed by direction, its changes by row and then direction. The text functions
 * read that check back from the table's `convergence`, so it must be stored there before they have
 * anything to report. An empty change has two causes, a direction that could not be enlarged or a
 * level without a partner, and only `possible` tells them apart.
 */
#include "problem/check_convergence.h"

#include <cmath>
#include <string>

#include "output/format_string.h"
#include "potential/constants.h"
#include "problem/solve.h"

namespace wexla::problem {

using output::format;
using rovib::Direction;
using rovib::Enlargement;
using rovib::kDirections;

namespace {

std::string level_text(const LevelRow& r) {
  return format("level %d (%s %s, %.6f cm-1)", r.number, r.symmetry, label_text(r.label).c_str(), r.energy_cm1);
}

}  // namespace

// The margin keeps a level just under the run's limit from dropping out, and so losing its
// partner, when it comes out slightly higher on the enlarged grid. Settings not overridden here,
// the step cap among them, stay those of the run.
lanczos::Settings enlarged_run_settings(const lanczos::Settings& settings, double limit_cm1) {
  lanczos::Settings enlarged = settings;
  enlarged.limit = (limit_cm1 + kLimitMarginCm1) / kAutocm;
  enlarged.vectors = false;
  enlarged.kept_bytes = 0;  // no vectors: nothing to keep
  return enlarged;
}

ConvergenceCheck check_convergence(const Table& table, const lanczos::Settings& settings, int threads,
                                   Observer& observer) {
  ConvergenceCheck check;
  check.enlargements = rovib::enlargements(table.problem.grid);
  check.changes.assign(table.rows.size(), {});
  // Filled in row order, so that entry i of what level_changes returns belongs to table.rows[i].
  std::vector<LevelKey> levels;
  levels.reserve(table.rows.size());
  for (const LevelRow& r : table.rows) levels.push_back({r.block, r.energy_cm1});
  const lanczos::Settings enlarged_settings = enlarged_run_settings(settings, table.limit_cm1);
  for (std::size_t d = 0; d < check.enlargements.size(); ++d) {
    const Enlargement& e = check.enlargements[d];
    // A skipped direction keeps its empty changes in each row; readers must test `possible` before
    // taking an empty change for a lost level.
    if (!e.possible) continue;
    observer.stage(
        format("checking convergence: %s (%zu of 3), building the grid", direction_name(e.direction), d + 1));
    Definition definition = table.problem;
    definition.grid = e.grid;
    // Lives for one pass of the loop, so two enlarged problems are never held at once. The
    // progress callback refers to it to turn a block index into the block's key.
    Problem enlarged(definition);
    const lanczos::Spectrum spectrum = solve(enlarged, enlarged_settings, threads, [&](const lanczos::Progress& p) {
      observer.step(enlarged.blocks()[static_cast<std::size_t>(p.block)].key, p.step, p.converged_levels);
    });
    std::vector<LevelKey> found;
    found.reserve(spectrum.levels.size());
    // The solver gives hartree and the rows hold cm-1; both sides must be in cm-1 before they are
    // matched.
    for (const lanczos::Level& l : spectrum.levels) found.push_back({l.block, l.energy * kAutocm});
    const std::vector<std::optional<double>> changes = level_changes(levels, found);
    for (std::size_t i = 0; i < table.rows.size(); ++i) check.changes[i][d] = changes[i];
    // Steps of the first two block runs, with 0 for the second when the problem has a single
    // block.
    check.steps[d] = {spectrum.runs[0].steps, spectrum.runs.size() > 1 ? spectrum.runs[1].steps : 0};
    check.converged[d] = spectrum.converged();
  }
  return check;
}

// Reads t.convergence without testing it, so callers must first make sure that the table has a
// check.
std::string enlargement_what(const Table& t, std::size_t d) {
  return enlargement_text(t.problem.grid, t.convergence->enlargements[d], !t.exchange_symmetry());
}

std::string convergence_enlargements(const Table& t) {
  if (!t.convergence) return "";
  std::string text = "convergence check on the grid enlarged in one direction at a time: ";
  const auto& e = t.convergence->enlargements;
  for (std::size_t d = 0; d < e.size(); ++d) {
    text += format("%s%s %s", d > 0 ? "; " : "", direction_name(e[d].direction), enlargement_what(t, d).c_str());
  }
  return text;
}

std::vector<std::string> convergence_warnings(const Table& t) {
  std::vector<std::string> lines;
  if (!t.convergence) return lines;
  const ConvergenceCheck& c = *t.convergence;
  for (std::size_t d = 0; d < kDirections.size(); ++d) {
    const Enlargement& e = c.enlargements[d];
    // These lines come before those about single levels because a level missed on the enlarged
    // grid lets the ones above it pair with the wrong partner, and the changes listed below may
    // then be false.
    if (e.possible && !c.converged[d]) {
      lines.push_back(
          format("the grid with more %s (%s) reached the step cap in a block: levels may be missing "
                 "there, which shifts the match above them; raise --max-steps",
                 direction_name(e.direction), enlargement_what(t, d).c_str()));
    }
  }
  for (std::size_t i = 0; i < t.rows.size(); ++i) {
    // Each string gathers the directions of one kind of trouble, and being empty means there is
    // none. A row that moves in one direction and has no partner in another gets two lines.
    std::string moves, lost;
    for (std::size_t d = 0; d < kDirections.size(); ++d) {
      const Enlargement& e = c.enlargements[d];
      if (!e.possible) continue;
      const std::optional<double>& change = c.changes[i][d];
      if (!change) {
        lost += format("%s%s", lost.empty() ? "" : ", ", direction_name(e.direction));
      } else if (std::fabs(*change) > kConvergedCm1) {
        moves += format("%s%+.2e (%s)", moves.empty() ? "" : ", ", *change, direction_name(e.direction));
      }
    }
    if (!moves.empty()) {
      lines.push_back(format("%s moves by more than %g cm-1: %s cm-1", level_text(t.rows[i]).c_str(), kConvergedCm1,
                             moves.c_str()));
    }
    if (!lost.empty()) {
      lines.push_back(
          format("%s has no partner on the enlarged grid (%s): its block has fewer levels there up to "
                 "the limit and %g cm-1 beyond",
                 level_text(t.rows[i]).c_str(), lost.c_str(), kLimitMarginCm1));
    }
  }
  return lines;
}

std::string convergence_summary(const Table& t) {
  if (!t.convergence) return "";
  const ConvergenceCheck& c = *t.convergence;
  const ConvergenceCheck::Largest largest = c.largest();
  // A negative row means that no change was recorded at all, so there is no row to index below.
  if (largest.row < 0) return "convergence: no level has a partner on an enlarged grid";
  int moving = 0;
  // Counts rows, not changes: a level that moves in two directions adds one. Empty changes are
  // passed over, so a level with no partner anywhere does not count as moving.
  for (const auto& changes : c.changes) {
    bool moves = false;
    for (const auto& change : changes) moves = moves || (change && std::fabs(*change) > kConvergedCm1);
    moving += moves ? 1 : 0;
  }
  const LevelRow& r = t.rows[static_cast<std::size_t>(largest.row)];
  std::string text = format("convergence: the largest change is %.1e cm-1 (level %d, %s %s, %s); ", largest.cm1,
                            r.number, r.symmetry, label_text(r.label).c_str(), direction_name(largest.direction));
  // With one moving level this reads "1 level moves by more than", with two "2 levels move by more
  // than".
  text += moving == 0 ? format("every level within %g cm-1", kConvergedCm1)
                      : format("%d level%s move%s by more than %g cm-1", moving, moving == 1 ? "" : "s",
                               moving == 1 ? "s" : "", kConvergedCm1);
  return text;
}

void report_convergence(const Table& table, Observer& observer) {
  observer.note(convergence_enlargements(table));
  for (const std::string& line : convergence_warnings(table)) observer.warn(line);
  observer.note(convergence_summary(table));
}

}  // namespace wexla::problem
