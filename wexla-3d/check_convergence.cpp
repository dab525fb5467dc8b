/*
 * Solves the molecule again on each grid that can be enlarged, one after another, pairs the levels
 * found there with the run's rows, and turns the outcome into sentences. check_convergence fills a
 * ConvergenceCheck whose arrays are indexed by direction, in the order of kDirections, and whose
 * changes are also indexed by row. The text functions read it back from Table::convergence and
 * look up t.rows with the same index, so the rows must keep their order and number between the
 * check and the report. Without a check they return empty text or an empty list.
 */
#include "wexla-3d/check_convergence.h"

#include <cmath>
#include <string>

#include "output/format_string.h"
#include "potential/bdata.h"
#include "rovib/basis.h"
#include "wexla-3d/grid_rule.h"
#include "wexla-3d/molecule_run.h"
#include "wexla-3d/solve.h"

namespace wexla::app3d {

using output::format;

namespace {

std::string level_text(const LevelRow& r) {
  return format("level %d (%s %s, %.6f cm-1)", r.number, rovib::block_name(r.block), label_text(r.label).c_str(),
                r.energy_cm1);
}

}  // namespace

// One key per row at the same index, so that the change found for key i can be stored as the
// change of row i.
std::vector<LevelKey> level_keys(std::span<const LevelRow> rows) {
  std::vector<LevelKey> levels;
  levels.reserve(rows.size());
  for (const LevelRow& r : rows) levels.push_back({r.block, r.energy_cm1});
  return levels;
}

lanczos::Settings enlarged_run_settings(const Options& o) {
  lanczos::Settings enlarged = solver_settings(o);
  // With a limit of 12000 cm-1 the enlarged grids are solved up to 12010, so a level at 11999.9
  // that rises to 12000.3 is still found there and keeps its partner.
  enlarged.limit = (o.limit_cm1 + kLimitMarginCm1) / kAutocm;
  enlarged.vectors = false;
  enlarged.kept_bytes = 0;  // no vectors: nothing to keep
  return enlarged;
}

ConvergenceCheck check_convergence(const rovib::Isotopologue& molecule, const rovib::BasisParameters& grid,
                                   const lanczos::Settings& settings, int threads, std::span<const LevelRow> rows,
                                   Progress& progress, const std::function<double()>& seconds) {
  ConvergenceCheck check;
  check.enlargements = enlargements(grid);
  // Each row starts with three empty values. A direction skipped below leaves its value empty, its
  // steps at 0 and its converged flag false, so readers have to test `possible` before they
  // interpret any of these.
  check.changes.assign(rows.size(), {});
  const std::vector<LevelKey> levels = level_keys(rows);
  for (std::size_t d = 0; d < check.enlargements.size(); ++d) {
    const Enlargement& e = check.enlargements[d];
    if (!e.possible) continue;
    // The count is the direction's place among the three, not the number of solves so far: if the
    // second is skipped, the progress line goes from 1 of 3 to 3 of 3.
    const std::string stage =
        format("checking convergence: %s (%zu of 3), building the grid", direction_name(e.direction), d + 1);
    progress.stage(stage.c_str(), seconds());
    const rovib::Basis basis = molecule_basis(molecule, e.grid);
    const lanczos::Spectrum spectrum =
        solve_grid(basis, settings, thread_count(threads), [&](const lanczos::Progress& p) {
          progress.update(p.block == 0 ? rovib::Block::a1 : rovib::Block::b2, p.step, p.converged_levels, seconds());
        });
    std::vector<LevelKey> enlarged;
    enlarged.reserve(spectrum.levels.size());
    for (const lanczos::Level& l : spectrum.levels) {
      // The solver's energies are converted to cm-1 here, the unit of the rows' energies, because
      // level_changes subtracts the two directly.
      enlarged.push_back({l.block == 0 ? rovib::Block::a1 : rovib::Block::b2, l.energy * kAutocm});
    }
    const std::vector<std::optional<double>> changes = level_changes(levels, enlarged);
    for (std::size_t i = 0; i < rows.size(); ++i) check.changes[i][d] = changes[i];
    // Both blocks are read by index, A1 first and then B2, so the spectrum must hold a run for
    // each of them.
    check.steps[d] = {spectrum.runs[0].steps, spectrum.runs[1].steps};
    check.converged[d] = spectrum.converged();
  }
  return check;
}

std::string convergence_enlargements(const Table& t) {
  if (!t.convergence) return "";
  std::string text = "convergence check on the grid enlarged in one direction at a time: ";
  const auto& e = t.convergence->enlargements;
  for (std::size_t d = 0; d < e.size(); ++d) {
    // A semicolon parts the directions because the text of one direction can itself contain commas
    // between its options.
    text += format("%s%s %s", d > 0 ? "; " : "", direction_name(e[d].direction), e[d].what.c_str());
  }
  return text;
}

std::vector<std::string> convergence_warnings(const Table& t) {
  std::vector<std::string> lines;
  if (!t.convergence) return lines;
  const ConvergenceCheck& c = *t.convergence;
  for (std::size_t d = 0; d < kDirections.size(); ++d) {
    const Enlargement& e = c.enlargements[d];
    // `possible` has to be tested as well: a direction that was never solved also has a false
    // converged flag, and would otherwise be reported as having reached the step cap.
    if (e.possible && !c.converged[d]) {
      lines.push_back(
          format("the grid with more %s (%s) reached the step cap in a block: levels may be missing "
                 "there, which shifts the match above them; raise --max-steps",
                 direction_name(e.direction), e.what.c_str()));
    }
  }
  for (std::size_t i = 0; i < t.rows.size(); ++i) {
    std::string moves, lost;
    for (std::size_t d = 0; d < kDirections.size(); ++d) {
      const Enlargement& e = c.enlargements[d];
      if (!e.possible) continue;
      const std::optional<double>& change = c.changes[i][d];
      // Skipped directions are already out of the way, so an empty value here can only mean that
      // the level found no partner.
      if (!change) {
        lost += format("%s%s", lost.empty() ? "" : ", ", direction_name(e.direction));
      } else if (std::fabs(*change) > kConvergedCm1) {
        // The sign is kept: +1.20e-02 is a level 0.012 cm-1 higher on the enlarged grid.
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
  if (largest.row < 0) return "convergence: no level has a partner on an enlarged grid";
  int moving = 0;
  for (const auto& changes : c.changes) {
    bool moves = false;
    // A level counts once, however many directions move it past the threshold; the test of
    // `change` keeps an empty value from being dereferenced.
    for (const auto& change : changes) moves = moves || (change && std::fabs(*change) > kConvergedCm1);
    moving += moves ? 1 : 0;
  }
  const LevelRow& r = t.rows[static_cast<std::size_t>(largest.row)];
  std::string text =
      format("convergence: the largest change is %.1e cm-1 (level %d, %s %s, %s); ", largest.cm1, r.number,
             rovib::block_name(r.block), label_text(r.label).c_str(), direction_name(largest.direction));
  text += moving == 0 ? format("every level within %g cm-1", kConvergedCm1)
                      : format("%d level%s move%s by more than %g cm-1", moving, moving == 1 ? "" : "s",
                               moving == 1 ? "s" : "", kConvergedCm1);
  return text;
}

void report_convergence(const Table& table, Progress& progress) {
  progress.note(convergence_enlargements(table));
  for (const std::string& line : convergence_warnings(table)) progress.warn(line);
  progress.note(convergence_summary(table));
}

}  // namespace wexla::app3d
