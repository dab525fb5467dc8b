#include "wexla-3d/app.h"

#include <chrono>
#include <string>
#include <vector>

#include "assignment/expectation.h"
#include "assignment/normal_modes.h"
#include "common/fatal.h"
#include "common/file_identity.h"
#include "common/machine_memory.h"
#include "common/output_file.h"
#include "lanczos/solver.h"
#include "output/ladder_svg.h"
#include "output/states_file.h"
#include "potential/bdata.h"
#include "rovib/basis.h"
#include "wexla-3d/check_convergence.h"
#include "wexla-3d/diagnosis.h"
#include "wexla-3d/export.h"
#include "wexla-3d/grid_checks.h"
#include "wexla-3d/grid_rule.h"
#include "wexla-3d/memory_estimate.h"
#include "wexla-3d/molecule_run.h"
#include "wexla-3d/outputs.h"
#include "wexla-3d/progress.h"
#include "wexla-3d/rotation_run.h"
#include "wexla-3d/rotation_table.h"
#include "wexla-3d/solve.h"
#include "wexla-3d/table.h"

namespace wexla::app3d {
namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// The solver's blocks: block 0, which holds the lowest level and fixes the
// limit, is A1; block 1 is B2.
constexpr rovib::Block kBlocks[2] = {rovib::Block::a1, rovib::Block::b2};

rovib::Block block_of(int solver_block) { return kBlocks[solver_block]; }

// The run's memory at most; refused before the work when it exceeds what the
// machine or the process may take.
double check_memory(const Options& o) {
  const MemoryEstimate m = run_memory_estimate(o);
  refuse_beyond(m, thread_count(o.threads), memory_ceiling());
  return m.total();
}

// The table of the levels: each with its label (by projection of its vector
// on zero-order products), its geometry and the weights of its |psi|^2 on the
// grid's edges.
Table tabulate(const Options& o, const rovib::Basis& basis, const lanczos::Spectrum& spectrum) {
  std::vector<assignment::LevelVector> inputs;
  inputs.reserve(spectrum.levels.size());
  for (const lanczos::Level& level : spectrum.levels)
    inputs.push_back({block_of(level.block), level.energy, level.vector});
  const std::vector<assignment::Label> labels =
      assignment::assign_labels(basis, inputs, o.limit_cm1 / kAutocm, molecule_surface(o.molecule));
  const assignment::GeometryGrid geometry =
      o.molecule.is_water() ? assignment::GeometryGrid(basis)
                            : assignment::GeometryGrid(basis.r(), basis.r(), basis.x(), o.molecule.masses().amu());
  std::vector<double> full(static_cast<std::size_t>(basis.full_dim()));

  Table table;
  table.basis = o.basis;
  table.molecule = o.molecule;
  table.nr2 = o.nr2;
  table.limit_cm1 = o.limit_cm1;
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
    row.edge = edge_weights(basis.nr(), basis.nr(), basis.nx(), full);
    table.rows.push_back(row);
  }
  for (std::size_t b = 0; b < 2; ++b) {
    const lanczos::BlockRun& run = spectrum.runs[b];
    table.runs[b] = {block_of(run.block), run.steps, run.matvecs, run.converged, run.unexplained};
  }
  return table;
}

// The files of --states and --svg-ladders, opened before the work and
// emptied only when written.
struct RotationOutputs {
  std::unique_ptr<OutputFile> states, ladders;
  explicit RotationOutputs(const Options& o) {
    std::vector<NamedOutput> named;
    if (!o.states_file.empty()) named.push_back({"--states", o.states_file});
    if (!o.svg_ladders.empty()) named.push_back({"--svg-ladders", o.svg_ladders});
    refuse_shared_outputs(named);
    const auto open = [](const std::string& path) {
      return std::make_unique<OutputFile>(path, OutputFile::Mode::text, OutputFile::Start::keep);
    };
    if (!o.states_file.empty()) states = open(o.states_file);
    if (!o.svg_ladders.empty()) ladders = open(o.svg_ladders);
  }
  void write(const RotationTable& table) {
    if (states) {
      states->replace();
      output::write_states(state_levels(table), *states);
      states->close();
    }
    if (ladders) {
      ladders->replace();
      output::write_ladder_svg(
          ladder_levels(table),
          "rotational ladders of " + molecule_text(table.molecule) + ", J = " + j_list_text(table.js), *ladders);
      ladders->close();
    }
  }
};

// The rovibrational levels of the J of --J (rotation_run.h).
int run_rotation(const Options& o, Clock::time_point start, LineSink& out, LineSink& messages) {
  check_grid_before_work(o);
  const double memory = check_memory(o);
  RotationOutputs outputs(o);

  Progress progress(output::stderr_is_terminal());
  const std::vector<std::string> grid_notes = molecule_grid_notes(o.molecule, {o.basis, o.nr2}, o.limit_cm1);
  for (const std::string& note : grid_notes) progress.warn(note);
  progress.stage("building the grids and solving the (J, parity) blocks", seconds_since(start));
  const lanczos::Settings settings = solver_settings(o);
  RotationTable table;
  table.basis = o.basis;
  table.molecule = o.molecule;
  table.nr2 = o.nr2;
  table.js = o.rotation_j;
  table.limit_cm1 = o.limit_cm1;
  table.grid_notes = grid_notes;
  table.run = solve_rotational(o, settings, thread_count(o.threads), {},
                               [&] { progress.stage("labelling the levels", seconds_since(start)); });
  table.provenance = provenance_of(o);
  table.provenance.masses_amu = {o.molecule.m1, o.molecule.m2, o.molecule.m3};
  table.memory_estimate_bytes = memory;
  diagnose_rotation(table);
  progress.finish();

  outputs.write(table);
  switch (o.format) {
    case Options::Format::csv: write_rotation_csv(table, out); break;
    case Options::Format::json: write_rotation_json(table, out); break;
    case Options::Format::table: write_rotation_table(table, out); break;
  }
  for (const std::string& w : table.warnings) messages.line("wexla-3d: " + w);
  return table.complete ? 0 : kIncompleteStatus;
}

}  // namespace

int run(const Options& o, LineSink& out, LineSink& messages) {
  if (answer_standard_options(o, "wexla-3d", help_text, out)) return 0;
  const Clock::time_point start = Clock::now();
  if (o.rotation_j.empty() && !o.molecule.symmetric()) return run_asymmetric(o, out, messages);
  if (!o.rotation_j.empty()) {
    if (bdata.autocm == 0.0) complete_bdata();
    return run_rotation(o, start, out, messages);
  }
  // The masses in electron masses; converted once per process.
  if (bdata.autocm == 0.0) complete_bdata();
  check_grid_before_work(o);
  const double memory = check_memory(o);
  Outputs outputs(o);

  Progress progress(output::stderr_is_terminal());
  const std::vector<std::string> grid_notes = molecule_grid_notes(o.molecule, {o.basis, o.nr2}, o.limit_cm1);
  for (const std::string& note : grid_notes) progress.warn(note);
  progress.stage("building the grid", seconds_since(start));
  const rovib::Basis basis = molecule_basis(o.molecule, o.basis);
  const lanczos::Settings settings = solver_settings(o);
  const lanczos::Spectrum spectrum =
      solve_grid(basis, settings, thread_count(o.threads), [&](const lanczos::Progress& p) {
        progress.update(block_of(p.block), p.step, p.converged_levels, seconds_since(start));
      });
  progress.stage("labelling the levels", seconds_since(start));
  Table table = tabulate(o, basis, spectrum);
  table.grid_notes = grid_notes;
  table.provenance = provenance_of(o);
  table.provenance.masses_amu = {o.molecule.m1, o.molecule.m2, o.molecule.m3};
  table.memory_estimate_bytes = memory;

  if (o.check_convergence) {
    table.convergence = check_convergence(o.molecule, o.basis, enlarged_run_settings(o), o.threads, table.rows,
                                          progress, [&] { return seconds_since(start); });
    report_convergence(table, progress);
  }

  const Diagnosis diagnosis = diagnose_run(table, o.max_steps);
  progress.finish();

  outputs.write(basis, spectrum, table);
  write_listing(table, o.format, out);
  for (const std::string& w : diagnosis.warnings) messages.line("wexla-3d: " + w);
  outputs.refuse_missing_levels(table);
  return diagnosis.incomplete ? kIncompleteStatus : 0;
}

}  // namespace wexla::app3d
