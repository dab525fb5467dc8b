/*
 * Runs a molecule with unequal end masses from the checks to the written table, and picks the
 * basis and label surface for the other molecules. run_asymmetric builds one J = 0 block on the
 * full R1 x R2 x x grid, solves it, labels the levels and collects them as table rows. The
 * optional convergence check repeats the solve on enlarged grids through the same two helpers,
 * full_grid_basis and solve_full_grid. Energies are in hartree inside the solver and are
 * multiplied by kAutocm on their way into the table. Whatever can be refused from the options
 * alone comes before the first grid is built.
 */
#include "wexla-3d/molecule_run.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "assignment/asymmetric.h"
#include "assignment/expectation.h"
#include "common/fatal.h"
#include "common/machine_memory.h"
#include "common/option_reader.h"
#include "lanczos/solver.h"
#include "output/format_string.h"
#include "parallel/thread_team.h"
#include "potential/bdata.h"
#include "rovib/rotational_basis.h"
#include "rovib/rotational_hamiltonian.h"
#include "wexla-3d/check_convergence.h"
#include "wexla-3d/convergence.h"
#include "wexla-3d/diagnosis.h"
#include "wexla-3d/export.h"
#include "wexla-3d/grid_checks.h"
#include "wexla-3d/grid_rule.h"
#include "wexla-3d/memory_estimate.h"
#include "wexla-3d/outputs.h"
#include "wexla-3d/progress.h"
#include "wexla-3d/solve.h"
#include "wexla-3d/table.h"

namespace wexla::app3d {
namespace {

using output::format;
using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// The options written for the exchange blocks' grid.
void refuse_symmetric_only(const Options& o) {
  // Only the first option found is named, --save-states before --svg-wavefunction; null means that
  // neither was given.
  const char* what = !o.save_states.empty()         ? "--save-states"
                     : !o.svg_wavefunctions.empty() ? "--svg-wavefunction"
                                                    : nullptr;
  if (what == nullptr) return;
  command_line_error(std::string(what) + " is for a molecule with equal end masses; " + o.molecule.name +
                     " is solved on the full R1 x R2 grid, which it does not read");
}

// The J = 0 block of the full grid: R1 with grid.nr points, R2 with nr2.
rovib::RotationalBasis full_grid_basis(const rovib::Masses& masses, const rovib::BasisParameters& grid, int nr2) {
  // Both distances share the primitive sine grid and the radial range; only the number of
  // optimized points differs between them.
  rovib::RotationalParameters parameters;
  parameters.r1 = {grid.nr_primitive, grid.r_min, grid.r_max, grid.nr};
  parameters.r2 = {grid.nr_primitive, grid.r_min, grid.r_max, nr2};
  parameters.n = grid.nx;
  parameters.ceiling = grid.ceiling;
  // J = 0, parity flag 0: the single block k = 0 with Gauss-Legendre points.
  return rovib::rotational_basis(masses, parameters, 0, 0);
}

// The solver takes a list of blocks; here it holds one, so the spectrum has a single run and
// callers read runs[0].
lanczos::Spectrum solve_full_grid(rovib::RotationalHamiltonian& h, lanczos::Settings settings, int threads,
                                  const std::function<void(const lanczos::Progress&)>& progress) {
  const lanczos::Block blocks[] = {{&h, kSeeds[0], false}};
  return solve_blocks(blocks, settings, threads, progress);
}

// --check-convergence on the full grid: the enlargements of convergence.h
// with R2 enlarged beside R1 (radial points: nr2 + 6 too; radial range: nr2
// in proportion to the range), each solved kLimitMarginCm1 beyond the limit
// without vectors, the levels matched in order.
ConvergenceCheck check_full_grid(const Options& o, std::span<const LevelRow> rows, Progress& progress,
                                 const std::function<double()>& seconds) {
  // The result keeps one entry per row of the table and, within it, one per enlargement. An
  // enlargement that is not possible is skipped, and its entries stay as they were initialized.
  ConvergenceCheck check;
  check.enlargements = enlargements(o.basis);
  check.changes.assign(rows.size(), {});
  const std::vector<LevelKey> levels = level_keys(rows);
  const lanczos::Settings enlarged_settings = enlarged_run_settings(o);
  const rovib::Masses masses = o.molecule.masses();
  const rovib::BasisParameters& g = o.basis;
  for (std::size_t d = 0; d < check.enlargements.size(); ++d) {
    Enlargement& e = check.enlargements[d];
    int nr2 = o.nr2;
    // R2 gains as many points as R1 did: if R1 goes from 30 to 36, an nr2 of 28 becomes 34, unless
    // kMaxRadial is lower.
    if (e.direction == Direction::radial_points) nr2 = std::min(o.nr2 + (e.grid.nr - g.nr), rovib::kMaxRadial);
    if (e.direction == Direction::radial_range) {
      // Scales the R2 points with the range so that their spacing stays about the same. A range of
      // 1 to 4 bohr widened to 0.8 to 4.5 gives 3.7 / 3 = 1.233, so 30 points become 37. The
      // result never falls below the run's own nr2 and is capped at kMaxRadial.
      const double factor = (e.grid.r_max - e.grid.r_min) / (g.r_max - g.r_min);
      nr2 = static_cast<int>(
          std::max<long>(o.nr2, std::min<long>(rovib::kMaxRadial, std::lround(static_cast<double>(o.nr2) * factor))));
    }
    // The optimized points are contracted from the primitive ones, so there cannot be more of
    // them, whichever direction was enlarged.
    nr2 = std::min(nr2, e.grid.nr_primitive);
    if (nr2 != o.nr2) e.what += format(", --nr2 %d -> %d", o.nr2, nr2);
    // The descriptions were written for one radial count. Here --nr would mean both distances, so
    // it is renamed --nr1 where it starts the text or follows a colon; the --nr2 part added above
    // matches neither pattern.
    if (e.what.rfind("--nr ", 0) == 0) e.what.replace(0, 5, "--nr1 ");
    if (const std::size_t at = e.what.find(": --nr "); at != std::string::npos) e.what.replace(at, 7, ": --nr1 ");
    // Placed after the edits of the text, so that an enlargement that cannot be run is still
    // described with the option names of this grid.
    if (!e.possible) continue;
    progress.stage(
        format("checking convergence: %s (%zu of 3), building the grid", direction_name(e.direction), d + 1).c_str(),
        seconds());
    const rovib::RotationalBasis basis = full_grid_basis(masses, e.grid, nr2);
    rovib::RotationalHamiltonian h(basis);
    const lanczos::Spectrum spectrum =
        solve_full_grid(h, enlarged_settings, thread_count(o.threads), [&](const lanczos::Progress& p) {
          progress.update(rovib::Block::a_prime, p.step, p.converged_levels, seconds());
        });
    // The keys carry the energies in cm-1 and the one block a_prime, which lets level_changes pair
    // them with the levels of the run.
    std::vector<LevelKey> enlarged;
    enlarged.reserve(spectrum.levels.size());
    for (const lanczos::Level& l : spectrum.levels) enlarged.push_back({rovib::Block::a_prime, l.energy * kAutocm});
    const std::vector<std::optional<double>> changes = level_changes(levels, enlarged);
    for (std::size_t i = 0; i < rows.size(); ++i) check.changes[i][d] = changes[i];
    // The second step count belongs to a second exchange block, which this grid does not have.
    check.steps[d] = {spectrum.runs[0].steps, 0};
    check.converged[d] = spectrum.converged();
  }
  return check;
}

}  // namespace

rovib::Basis molecule_basis(const rovib::Isotopologue& molecule, const rovib::BasisParameters& p) {
  // Water goes through the constructor without masses, so its numbers do not depend on the masses
  // listed for the isotopologue.
  if (molecule.is_water()) return rovib::Basis(p);
  return rovib::Basis(p, molecule.masses());
}

assignment::Surface molecule_surface(const rovib::Isotopologue& molecule) {
  // An empty result selects the defaults of assignment::Surface.
  if (molecule.is_water()) return {};
  const rovib::Masses m = molecule.masses();
  return {rovib::radau_surface(m), rovib::radau_equilibrium(m)};
}

// The order matters: refusals first, then the outputs, the grid and the solve. Labels, geometry
// and edge weights all read the eigenvectors, so they follow the solve, and writing comes last.
int run_asymmetric(const Options& o, LineSink& out, LineSink& messages) {
  const Clock::time_point start = Clock::now();
  refuse_symmetric_only(o);
  // main has normally completed the constants already; this covers a caller that has not, since
  // the conversions below need them.
  if (bdata.autocm == 0.0) complete_bdata();
  check_grid_before_work(o);
  const MemoryEstimate memory = run_memory_estimate(o);
  refuse_beyond(memory, thread_count(o.threads), memory_ceiling());
  Outputs outputs(o);

  Progress progress(output::stderr_is_terminal());
  const MoleculeGrid grid{o.basis, o.nr2};
  const std::vector<std::string> grid_notes = molecule_grid_notes(o.molecule, grid, o.limit_cm1);
  for (const std::string& note : grid_notes) progress.warn(note);
  progress.stage("building the grid", seconds_since(start));

  const rovib::Masses masses = o.molecule.masses();
  const rovib::RotationalBasis basis = full_grid_basis(masses, o.basis, o.nr2);
  rovib::RotationalHamiltonian h(basis);

  const lanczos::Settings settings = solver_settings(o);
  const lanczos::Spectrum spectrum =
      solve_full_grid(h, settings, thread_count(o.threads), [&](const lanczos::Progress& p) {
        progress.update(rovib::Block::a_prime, p.step, p.converged_levels, seconds_since(start));
      });

  progress.stage("labelling the levels", seconds_since(start));
  // The potential, points and kinetic matrices are those of the solved basis, so the labels refer
  // to exactly the grid the vectors live on.
  const assignment::FullGrid full{{basis.r1(), basis.t1(), basis.g1()},
                                  {basis.r2(), basis.t2(), basis.g2()},
                                  basis.n(),
                                  basis.angular().t(0),
                                  basis.v(0),
                                  basis.ceiling()};
  std::vector<assignment::FullGridLevel> levels;
  levels.reserve(spectrum.levels.size());
  for (const lanczos::Level& l : spectrum.levels) levels.push_back({l.energy, l.vector});
  // The limit is passed in hartree, like the level energies. labels[i] belongs to
  // spectrum.levels[i], the pairing used when the rows are filled.
  const std::vector<assignment::Label> labels =
      assignment::assign_asymmetric_labels(full, levels, o.limit_cm1 / kAutocm, molecule_surface(o.molecule));
  const assignment::GeometryGrid geometry(basis.r1(), basis.r2(), basis.angular().x(0), masses.amu());

  Table table;
  table.basis = o.basis;
  table.molecule = o.molecule;
  table.nr2 = o.nr2;
  table.limit_cm1 = o.limit_cm1;
  table.blocks = 1;
  table.rows.reserve(spectrum.levels.size());
  for (std::size_t i = 0; i < spectrum.levels.size(); ++i) {
    const lanczos::Level& level = spectrum.levels[i];
    LevelRow row;
    // Level numbers start at 1, one above the index in the spectrum.
    row.number = static_cast<int>(i) + 1;
    row.energy_cm1 = level.energy * kAutocm;
    // Measured from the lowest energy the solver reports, not from the potential minimum.
    row.above_lowest_cm1 = (level.energy - spectrum.lowest) * kAutocm;
    row.block = rovib::Block::a_prime;
    row.label = labels[i];
    row.bound_cm1 = level.bound * kAutocm;
    row.copies = level.copies;
    row.geometry = geometry.expectation(level.vector);
    row.edge = edge_weights(basis.nr1(), basis.nr2(), basis.n(), level.vector);
    table.rows.push_back(row);
  }
  const lanczos::BlockRun& run = spectrum.runs[0];
  table.runs[0] = {rovib::Block::a_prime, run.steps, run.matvecs, run.converged, run.unexplained};
  table.grid_notes = grid_notes;
  table.provenance = provenance_of(o);
  table.provenance.masses_amu = {o.molecule.m1, o.molecule.m2, o.molecule.m3};
  table.memory_estimate_bytes = memory.total();

  // Needs the finished rows, because their energies are what the enlarged grids are compared with.
  if (o.check_convergence) {
    table.convergence = check_full_grid(o, table.rows, progress, [&] { return seconds_since(start); });
    report_convergence(table, progress);
  }

  // Comes after the convergence check, so the table it receives is complete. An incomplete run
  // still writes its spectrum and listing below; only the messages and the exit status tell it
  // apart.
  const Diagnosis diagnosis = diagnose_run(table, o.max_steps);
  progress.finish();

  outputs.write_spectrum(table);
  write_listing(table, o.format, out);
  for (const std::string& w : diagnosis.warnings) messages.line("wexla-3d: " + w);
  return diagnosis.incomplete ? kIncompleteStatus : 0;
}

}  // namespace wexla::app3d
