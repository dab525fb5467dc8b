#include "wexla-3d/app.h"

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "assignment/expectation.h"
#include "assignment/normal_modes.h"
#include "common/fatal.h"
#include "common/output_file.h"
#include "lanczos/solver.h"
#include "potential/bdata.h"
#include "rovib/basis.h"
#include "rovib/block_hamiltonian.h"
#include "wexla-3d/check_convergence.h"
#include "wexla-3d/export.h"
#include "wexla-3d/grid_rule.h"
#include "wexla-3d/progress.h"
#include "wexla-3d/save_states.h"
#include "wexla-3d/stick_svg.h"
#include "wexla-3d/svg_wavefunction.h"
#include "wexla-3d/table.h"

namespace wexla::app3d {
namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// The solver's blocks: block 0, which holds the lowest level and fixes the
// limit, is A1; block 1 is B2.
constexpr rovib::Block kBlocks[2] = {rovib::Block::a1, rovib::Block::b2};

rovib::Block block_of(int solver_block) { return kBlocks[solver_block]; }

// --threads N, else the count the grid's work per apply supports, at most
// one per core.
int thread_count(const Options& o, const rovib::Basis& basis) {
  if (o.threads > 0) return o.threads;
  const unsigned cores = std::thread::hardware_concurrency();
  return rovib::default_threads(basis, cores > 0 ? static_cast<int>(cores) : 1);
}

}  // namespace

int run(const Options& o, LineSink& out) {
  if (answer_standard_options(o, "wexla-3d", help_text, out)) return 0;
  const Clock::time_point start = Clock::now();
  if (!o.save_states.empty()) prepare_states_folder(o.save_states);
  Progress progress(output::stderr_is_terminal());
  const std::vector<std::string> grid_notes = app3d::grid_notes(o.basis, o.limit_cm1);
  for (const std::string& note : grid_notes) progress.warn(note);
  // The masses in electron masses; converted once per process.
  if (bdata.autocm == 0.0) complete_bdata();

  progress.stage("building the grid", seconds_since(start));
  const rovib::Basis basis(o.basis);
  // Two or more threads: the blocks run at the same time, each with its own
  // team (A1, which takes more steps, gets the odd thread), and helpers bring
  // in the pages of the kept vectors; one thread: one team of one, the blocks
  // one after the other.
  const int threads = thread_count(o, basis);
  const bool together = threads >= 2;
  parallel::ThreadTeam a1_team(together ? threads - threads / 2 : 1);
  parallel::ThreadTeam b2_team(together ? threads / 2 : 1);
  rovib::BlockHamiltonian a1(basis, rovib::Block::a1, a1_team);
  rovib::BlockHamiltonian b2(basis, rovib::Block::b2, b2_team);

  lanczos::Settings settings;
  settings.limit_cm1 = o.limit_cm1;
  if (o.max_steps) settings.max_steps = *o.max_steps;
  if (o.bound_max_cm1) settings.bound_max_cm1 = *o.bound_max_cm1;
  settings.blocks_together = together;
  settings.page_ahead = together;
  settings.teams = {&a1_team, &b2_team};
  const lanczos::Spectrum spectrum = lanczos::solve_spectrum(a1, b2, settings, [&](const lanczos::Progress& p) {
    progress.update(block_of(p.block), p.step, p.converged_levels, seconds_since(start));
  });
  progress.stage("labelling the levels", seconds_since(start));

  // Labels by projection of each level's vector on zero-order products.
  std::vector<assignment::LevelVector> inputs;
  inputs.reserve(spectrum.levels.size());
  for (const lanczos::Level& level : spectrum.levels)
    inputs.push_back({block_of(level.block), level.energy, level.vector});
  const std::vector<assignment::Label> labels = assignment::assign_labels(basis, inputs, o.limit_cm1 / kAutocm);
  const assignment::GeometryGrid geometry(basis);
  std::vector<double> full(static_cast<std::size_t>(basis.full_dim()));

  Table table;
  table.basis = o.basis;
  table.limit_cm1 = o.limit_cm1;
  table.grid_notes = grid_notes;
  table.provenance = provenance_of(settings);
  table.rows.reserve(spectrum.levels.size());
  for (std::size_t i = 0; i < spectrum.levels.size(); ++i) {
    const lanczos::Level& level = spectrum.levels[i];
    LevelRow row;
    row.number = static_cast<int>(i) + 1;
    row.energy_cm1 = level.energy * kAutocm;
    row.above_lowest_cm1 = (level.energy - spectrum.lowest) * kAutocm;
    row.block = block_of(level.block);
    row.label = labels[i];
    row.bound_cm1 = level.bound * kAutocm;
    row.copies = level.copies;
    basis.unpack(row.block, level.vector, full);
    row.geometry = geometry.expectation(full);
    table.rows.push_back(row);
  }
  for (std::size_t b = 0; b < 2; ++b) {
    const lanczos::BlockRun& run = spectrum.runs[b];
    table.runs[b] = {block_of(run.block), run.steps, run.matvecs, run.converged};
  }

  if (o.check_convergence) {
    table.convergence =
        check_convergence(o.basis, settings, o.threads, table.rows, progress, [&] { return seconds_since(start); });
    progress.note(convergence_enlargements(table));
    for (const std::string& line : convergence_warnings(table)) progress.warn(line);
    progress.note(convergence_summary(table));
  }

  for (const WavefunctionPicture& picture : o.svg_wavefunctions) {
    const int n = picture.level;
    if (n > static_cast<int>(table.rows.size())) {
      io_error("command line", "--svg-wavefunction " + std::to_string(n) + ": the run found " +
                                   std::to_string(table.rows.size()) + " levels up to " +
                                   std::to_string(static_cast<int>(o.limit_cm1)) +
                                   " cm-1 above the lowest (raise --limit for higher ones)");
    }
  }
  progress.finish();
  if (!o.svg_spectrum.empty()) {
    OutputFile f(o.svg_spectrum);
    write_spectrum_svg(table, f);
    f.close();
  }
  for (const WavefunctionPicture& picture : o.svg_wavefunctions) {
    const int n = picture.level;
    const lanczos::Level& level = spectrum.levels[static_cast<std::size_t>(n - 1)];
    basis.unpack(block_of(level.block), level.vector, full);
    OutputFile f(picture.file);
    write_wavefunction_svg(basis, table.rows[static_cast<std::size_t>(n - 1)], full, f);
    f.close();
  }
  if (!o.save_states.empty()) save_states(o.save_states, basis, table, spectrum.levels);
  switch (o.format) {
    case Options::Format::csv: write_csv(table, out); break;
    case Options::Format::json: write_json(table, out); break;
    case Options::Format::table: write_table(table, out); break;
  }
  return 0;
}

}  // namespace wexla::app3d
