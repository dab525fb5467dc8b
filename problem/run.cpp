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
// its class under the exchange, from its wavefunction (the label's
// (-1)^(v3 + Ka + Kc) where the label is right; a label that disagrees is
// marked), and its parity give the C2v(M) symmetry, without it the parity
// gives Cs(M)'s A' or A''; the molecule's spin statistics give the weight and
// isomer.
void set_rotational_symmetry(const rovib::Isotopologue& molecule, LevelRow& row) {
  if (molecule.symmetric()) {
    row.symmetry = assignment::c2v_symmetry(row.exchange, row.key.parity);
  } else {
    row.symmetry = row.key.parity > 0 ? "A'" : "A''";
  }
  const rovib::NuclearSpin spin = rovib::nuclear_spin(molecule, row.exchange);
  row.weight = spin.weight;
  row.spin = spin.isomer;
}

}  // namespace

Run::Run(Request request, const std::optional<MemoryCeiling>& ceiling)
    : request_(std::move(request)), problem_(request_.problem) {
  check_grid_before_work(problem_.definition(), request_.limit_cm1);
  memory_ = memory_estimate(problem_, request_.limit_cm1, request_.max_steps);
  refuse_beyond(memory_, request_.threads, ceiling);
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
  std::vector<RunLevel> labels = label_levels(labeller, spectrum_, static_cast<int>(blocks.size()), request_.threads);
  take_labelled_levels(spectrum_, labels);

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
    const assignment::LabelledLevel& labelled = labels[i].labelled;
    row.label = labelled.label.parent;
    row.ka = labelled.label.ka;
    row.kc = labelled.label.kc;
    row.exchange = labelled.exchange;
    row.exchange_value = labelled.exchange_value;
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
  if (problem_.rotational()) {
    std::vector<assignment::LabelledLevel> marked;
    for (const RunLevel& l : labels)
      marked.push_back({l.labelled.j, l.labelled.parity, 0, 0, 0, {}, 0, 0, l.labelled.label});
    t.marks = assignment::count_marks(marked);
  }
  for (std::size_t b = 0; b < blocks.size(); ++b) {
    const lanczos::BlockRun& r = spectrum_.runs[b];
    t.runs.push_back({blocks[b], r.steps, r.matvecs, r.converged, r.unexplained, r.levels});
  }
  if (request_.check_convergence) {
    t.convergence = check_convergence(t, request_.settings, request_.threads, observer);
    report_convergence(t, observer);
  }
  diagnose(t, request_.max_steps);
}

}  // namespace wexla::problem
