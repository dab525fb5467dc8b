#pragma once
// --check-convergence: the run's levels against the same problem remade on
// each enlarged grid of its grid (rovib/molecule_grid.h), and what is said
// about them. The matching and the measures are those of convergence.h.
#include <string>
#include <vector>

#include "lanczos/solver.h"
#include "problem/convergence.h"
#include "problem/observer.h"
#include "problem/table.h"

namespace wexla::problem {

// Solves the problem of `table` on each enlarged grid in turn (solve.h) with
// `settings` (the run's), its limit kLimitMarginCm1 higher (table.limit_cm1
// plus the margin, then converted to hartree) and without eigenvectors, on
// `threads` threads, and matches its levels with the rows of `table`. Cost:
// three runs on grids larger than the run's.
ConvergenceCheck check_convergence(const Table& table, const lanczos::Settings& settings, int threads,
                                   Observer& observer);

// The settings of a run on an enlarged grid: the run's `settings` with the
// limit kLimitMarginCm1 above the run's `limit_cm1` (added in cm-1, then
// converted) and without eigenvectors (none kept).
lanczos::Settings enlarged_run_settings(const lanczos::Settings& settings, double limit_cm1);

// What the enlargement in direction d of the table's check changes
// (enlargement_text of convergence.h on the table's grid).
std::string enlargement_what(const Table& table, std::size_t d);

// The enlargements in one sentence: "convergence check on the grid enlarged
// in one direction at a time: radial points --nr 26 -> 32, ...".
std::string convergence_enlargements(const Table& table);

// One sentence for each enlarged grid whose run reached the step cap, then
// one for each level that moves by more than kConvergedCm1 in some direction
// or has no partner on an enlarged grid: its number, symmetry, label and
// energy, the changes and their directions.
std::vector<std::string> convergence_warnings(const Table& table);

// The check's sentences as the run tells them: the enlargements (a note), the
// warnings, the closing sentence (a note).
void report_convergence(const Table& table, Observer& observer);

// The closing sentence: the largest change, its level and direction, and how
// many levels move by more than kConvergedCm1.
std::string convergence_summary(const Table& table);

}  // namespace wexla::problem
