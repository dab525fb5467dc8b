#pragma once
// --check-convergence: the run's levels against the same run on each
// enlarged grid of convergence.h, and what is said about them.
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "lanczos/solver.h"
#include "wexla-3d/convergence.h"
#include "wexla-3d/options.h"
#include "wexla-3d/progress.h"
#include "wexla-3d/table.h"

namespace wexla::app3d {

// Solves each enlarged grid of `grid` in turn (solve.h) with `settings`
// (enlarged_run_settings of the run's options), on
// thread_count(threads) threads, for the molecule (molecule_run.h; equal
// end masses), and matches its levels with `rows`.
// `seconds` gives the time since the run's start for the progress line.
// Cost: three runs on grids larger than the run's.
ConvergenceCheck check_convergence(const rovib::Isotopologue& molecule, const rovib::BasisParameters& grid,
                                   const lanczos::Settings& settings, int threads, std::span<const LevelRow> rows,
                                   Progress& progress, const std::function<double()>& seconds);

// The rows' symmetries and energies, in order, to match with level_changes.
std::vector<LevelKey> level_keys(std::span<const LevelRow> rows);

// The settings of a run on an enlarged grid: the run's (solver_settings)
// with the limit kLimitMarginCm1 higher (added in cm-1, then converted) and
// without eigenvectors (none kept).
lanczos::Settings enlarged_run_settings(const Options& options);

// The enlargements in one sentence: "convergence check on the grid enlarged
// in one direction at a time: radial points --nr 26 -> 32, ...".
std::string convergence_enlargements(const Table& table);

// One sentence for each enlarged grid whose run reached the step cap, then
// one for each level that moves by more than kConvergedCm1 in some direction
// or has no partner on an enlarged grid: its number, symmetry, label and
// energy, the changes and their directions.
std::vector<std::string> convergence_warnings(const Table& table);

// The check's sentences on the progress stream: the enlargements, the
// warnings, the closing sentence.
void report_convergence(const Table& table, Progress& progress);

// The closing sentence: the largest change, its level and direction, and how
// many levels move by more than kConvergedCm1.
std::string convergence_summary(const Table& table);

}  // namespace wexla::app3d
