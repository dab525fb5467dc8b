#include "problem/run.h"

#include <utility>

#include "assignment/expectation.h"
#include "assignment/rotation.h"
#include "potential/constants.h"
#include "problem/check_convergence.h"
#include "problem/checks.h"
#include "problem/labels.h"
#include "problem/solve.h"

namespace wexla::problem {
namespace {

// The geometry of every point of a J = 0 problem's grid. Water's masses in
// electron masses keep the bits of the constants record's; any other
// molecule's are taken in u.
assignment::GeometryGrid geometry_grid(Problem& problem) {
  const rovib::Masses& m = problem.masses();
  const AtomMasses masses = problem.molecule().is_water() ? m.electron() : m.amu();
  if (problem.kind() == Kind::half_grids) {
    const rovib::Basis& b = problem.half_basis();
    return {b.r(), b.r(), b.x(), masses};
  }
  const rovib::RotationalBasis& b = problem.rotational_basis(0);
  return {b.r1(), b.r2(), b.angular().x(0), masses};
}

// The symmetry and nuclear spin of a rotating level: with exchange symmetry
// its character (-1)^(v3 + Ka + Kc) and parity give the C2v(M) symmetry,
// without it the parity gives Cs(M)'s A' or A''; the molecule's spin
// statistics give the weight and isomer.
void set_rotational_symmetry(const rovib::Isotopologue& molecule, LevelRow& row) {
  int exchange = 0;
  if (molecule.symmetric()) {
    exchange = assignment::exchange_character(row.label.quanta(), row.ka, row.kc);
    row.symmetry = assignment::c2v_symmetry(exchange, row.key.parity);
  } else {
    row.symmetry = row.key.parity > 0 ? "A'" : "A''";
  }
  const rovib::NuclearSpin spin = rovib::nuclear_spin(molecule, exchange);
  row.weight = spin.weight;
  row.spin = spin.isomer;
}

}  // namespace

Run::Run(Request request, const std::optional<MemoryCeiling>& ceiling)
    : request_(std::move(request)), problem_(request_.problem) {
  check_grid_before_work(problem_.definition(), request_.limit_cm1);
  memory_ = memory_estimate(problem_, request_.limit_cm1, request_.max_steps);
  if (request_.transitions) memory_.grid_bytes += TransitionsStage::bytes_from_sizes(problem_);
  refuse_beyond(memory_, request_.threads, ceiling);
  if (request_.transitions) {
    on_threads(request_.threads,
               [&] { stage_ = std::make_unique<TransitionsStage>(problem_, *request_.transitions, request_.threads); });
  }
}

void Run::give_blocks_to_stage() {
  std::vector<std::vector<const LevelRow*>> rows(problem_.blocks().size());
  std::vector<std::vector<std::span<const double>>> vectors(rows.size());
  for (std::size_t i = 0; i < table_.rows.size(); ++i) {
    const auto b = static_cast<std::size_t>(table_.rows[i].block);
    rows[b].push_back(&table_.rows[i]);
    vectors[b].push_back(spectrum_.levels[i].vector);
  }
  for (std::size_t b = 0; b < rows.size(); ++b)
    stage_->on_block(static_cast<int>(b), rows[b], vectors[b], linelist::LineList::Vectors::borrowed);
}

void Run::solve(Observer& observer) {
  for (const std::string& note : request_.grid_notes) observer.warn(note);
  observer.stage(problem_.rotational() ? "building the grids and solving the (J, parity) blocks" : "building the grid");
  lanczos::Settings settings = request_.settings;
  settings.vectors = true;
  spectrum_ = problem::solve(problem_, settings, request_.threads, [&](const lanczos::Progress& p) {
    observer.step(problem_.blocks()[static_cast<std::size_t>(p.block)].key, p.step, p.converged_levels);
  });
  observer.stage("labelling the levels");
  const std::span<const Block> blocks = problem_.blocks();
  const Labeller labeller(problem_, spectrum_, request_.limit_cm1 / kAutocm);
  const std::vector<assignment::RotationalLabel> labels =
      label_levels(labeller, spectrum_, static_cast<int>(blocks.size()), request_.threads);

  Table& t = table_;
  t.problem = problem_.definition();
  t.kind = problem_.kind();
  t.limit_cm1 = request_.limit_cm1;
  t.lowest_cm1 = spectrum_.lowest * kAutocm;
  t.grid_notes = request_.grid_notes;
  t.memory_estimate_bytes = memory_.total();
  std::optional<assignment::GeometryGrid> geometry;
  if (!problem_.rotational() && !spectrum_.levels.empty()) geometry.emplace(geometry_grid(problem_));
  std::vector<double> full(problem_.product_grid().size());
  t.rows.reserve(spectrum_.levels.size());
  for (std::size_t i = 0; i < spectrum_.levels.size(); ++i) {
    const lanczos::Level& level = spectrum_.levels[i];
    LevelRow row;
    row.number = static_cast<int>(i) + 1;
    row.block = level.block;
    row.key = blocks[static_cast<std::size_t>(level.block)].key;
    row.energy_cm1 = level.energy * kAutocm;
    row.above_lowest_cm1 = (level.energy - spectrum_.lowest) * kAutocm;
    row.bound_cm1 = level.bound * kAutocm;
    row.copies = level.copies;
    row.label = labels[i].parent;
    row.ka = labels[i].ka;
    row.kc = labels[i].kc;
    if (problem_.rotational()) {
      set_rotational_symmetry(problem_.molecule(), row);
    } else {
      row.symmetry = rovib::block_name(*row.key.exchange);
      problem_.to_full_grid(level.block, level.vector, full);
      const ProductGridView<const double> psi(std::span<const double>(full), problem_.product_grid());
      row.geometry = geometry->expectation(full);
      row.edge = edge_weights(psi);
    }
    t.rows.push_back(row);
  }
  for (std::size_t b = 0; b < blocks.size(); ++b) {
    const lanczos::BlockRun& r = spectrum_.runs[b];
    t.runs.push_back({blocks[b], r.steps, r.matvecs, r.converged, r.unexplained, r.levels});
  }
  if (request_.check_convergence) {
    t.convergence = check_convergence(t, request_.settings, request_.threads, observer);
    report_convergence(t, observer);
  }
  if (stage_) {
    observer.stage("computing the transitions");
    give_blocks_to_stage();
    transitions_ = stage_->finish(t);
    stage_.reset();
  }
  diagnose(t, request_.max_steps);
  if (transitions_) t.warnings.insert(t.warnings.end(), transitions_->warnings.begin(), transitions_->warnings.end());
}

}  // namespace wexla::problem
