#include "problem/run.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

#include "assignment/expectation.h"
#include "assignment/rotation.h"
#include "potential/constants.h"
#include "problem/check_convergence.h"
#include "problem/checks.h"
#include "problem/labels.h"
#include "problem/partition.h"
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

// Ends the run with lanczos::Stopped when the observer's flag is set.
void stop_if_asked(const Observer& observer) {
  const std::atomic<bool>* stop = observer.stop();
  if (stop != nullptr && stop->load(std::memory_order_relaxed)) throw lanczos::Stopped{};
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
    deliver_to(*stage_);
  }
}

void Run::deliver_to(BlockConsumer& consumer) { consumers_.push_back(&consumer); }

namespace {

// A row's place in the table: ascending energy (hartree), the lower block
// first on a tie, as the solver orders its levels.
struct Place {
  double energy = 0;
  int block = 0;
  std::size_t row = 0;
};

}  // namespace

void Run::solve(Observer& observer) {
  for (const std::string& note : request_.grid_notes) observer.warn(note);
  observer.stage(problem_.rotational() ? "building the grids and solving the (J, parity) blocks" : "building the grid");
  lanczos::Settings settings = request_.settings;
  settings.stop = observer.stop();
  settings.vectors = true;
  stop_if_asked(observer);
  const std::span<const Block> blocks = problem_.blocks();
  const double limit = request_.limit_cm1 / kAutocm;

  // Made aside: a run stopped before its end leaves no table.
  Table t;
  t.problem = problem_.definition();
  t.kind = problem_.kind();
  t.limit_cm1 = request_.limit_cm1;
  t.limit_default = request_.limit_default;
  t.grid_notes = request_.grid_notes;
  t.memory_estimate_bytes = memory_.total();

  double work_all = 0, work_done = 0;
  for (const Block& b : blocks) work_all += work_estimate(problem_.molecule(), b, request_.limit_cm1);
  std::optional<Labeller> labeller;
  std::optional<assignment::GeometryGrid> geometry;
  std::vector<double> full;
  std::vector<LevelRow> rows;
  std::vector<Place> places;
  std::vector<lanczos::Level> kept;  // keep_vectors: every level, in the order of rows
  int done = 0;

  // Each group as it is solved: labelled, its rows made, its blocks delivered
  // in order, then its vectors and operators freed.
  auto finish_group = [&](GroupLevels& g) {
    stop_if_asked(observer);
    const Reference& ref = g.reference;
    if (!labeller && !g.levels.empty()) {
      // A J = 0 run's labels start from its lowest level, a rotational one's
      // from the J = 0 ground level.
      labeller.emplace(problem_, problem_.rotational() ? ref.lowest : g.levels.front().energy, limit);
    }
    std::vector<std::shared_ptr<const rovib::RotationalBasis>> bases;
    std::vector<const rovib::RotationalBasis*> basis_of;
    for (int b = g.group.first; b < g.group.end(); ++b) {
      bases.push_back(problem_.kind() == Kind::half_grids ? nullptr : problem_.shared_basis(b));
      basis_of.push_back(bases.back().get());
    }
    std::vector<lanczos::BlockOperator*> operators;
    if (problem_.rotational())
      for (int b = g.group.first; b < g.group.end(); ++b) operators.push_back(&problem_.op(b));
    std::vector<assignment::LabelledLevel> labels;
    if (!g.levels.empty()) {
      if (g.group.first == 0) observer.stage("labelling the levels");
      labels = label_levels(*labeller, g.levels, g.runs, g.group.first, basis_of, operators, request_.threads);
    }
    stop_if_asked(observer);
    if (!problem_.rotational() && !g.levels.empty() && !geometry) geometry.emplace(geometry_grid(problem_));
    for (int b = g.group.first; b < g.group.end(); ++b) {
      const Block& block = blocks[static_cast<std::size_t>(b)];
      std::vector<lanczos::Level> levels;
      std::vector<LevelRow> block_rows;
      for (std::size_t i = 0; i < g.levels.size(); ++i) {
        lanczos::Level& level = g.levels[i];
        if (level.block != b) continue;
        LevelRow row;
        row.block = b;
        row.column = static_cast<int>(levels.size());
        row.key = block.key;
        row.energy_cm1 = level.energy * kAutocm;
        row.above_lowest_cm1 = (level.energy - ref.lowest) * kAutocm;
        row.bound_cm1 = level.bound * kAutocm;
        row.copies = level.copies;
        row.label = labels[i].label.parent;
        row.ka = labels[i].label.ka;
        row.kc = labels[i].label.kc;
        row.exchange = labels[i].exchange;
        row.exchange_value = labels[i].exchange_value;
        if (problem_.rotational()) {
          set_rotational_symmetry(problem_.molecule(), row);
        } else {
          row.symmetry = rovib::block_name(*row.key.exchange);
          full.resize(problem_.product_grid().size());
          problem_.to_full_grid(b, level.vector, full);
          const ProductGridView<const double> psi(std::span<const double>(full), problem_.product_grid());
          row.geometry = geometry->expectation(full);
          row.edge = edge_weights(psi);
        }
        block_rows.push_back(row);
        levels.push_back(std::move(level));
      }
      const FinishedBlock finished{b,
                                   &block,
                                   levels,
                                   block_rows,
                                   bases[static_cast<std::size_t>(b - g.group.first)],
                                   problem_.kind() == Kind::half_grids ? &problem_.half_basis() : nullptr};
      for (BlockConsumer* c : consumers_) c->on_block(finished);
      for (std::size_t c = 0; c < levels.size(); ++c) {
        places.push_back({levels[c].energy, b, rows.size()});
        rows.push_back(block_rows[c]);
        if (request_.keep_vectors) {
          kept.push_back(std::move(levels[c]));
        } else {
          kept.push_back({levels[c].block, levels[c].energy, levels[c].bound, levels[c].copies, {}});
        }
      }
      const lanczos::BlockRun& r = g.runs[static_cast<std::size_t>(b - g.group.first)];
      t.runs.push_back({block, r.steps, r.matvecs, r.converged, r.unexplained, r.levels});
      spectrum_.runs.push_back(r);
      work_done += work_estimate(problem_.molecule(), block, request_.limit_cm1);
      observer.finished({block.key, ++done, static_cast<int>(blocks.size()), static_cast<int>(rows.size()),
                         work_all > 0 ? work_done / work_all : 1.0});
    }
    // The group's vectors go with g; its operators and bases (but those the
    // labeller or a consumer keeps) here.
    for (int b = g.group.first; b < g.group.end(); ++b) problem_.release(b);
  };
  const Reference ref = problem::solve_groups(
      problem_, settings, request_.threads,
      [&](const lanczos::Progress& p) {
        observer.step(blocks[static_cast<std::size_t>(p.block)].key, p.step, p.converged_levels);
      },
      finish_group);

  // The table's order: ascending energy, the lower block first on a tie.
  std::stable_sort(places.begin(), places.end(), [](const Place& x, const Place& y) {
    return x.energy < y.energy || (x.energy == y.energy && x.block < y.block);
  });
  t.lowest_cm1 = ref.lowest * kAutocm;
  t.rows.reserve(rows.size());
  spectrum_.levels.reserve(rows.size());
  for (const Place& p : places) {
    t.rows.push_back(rows[p.row]);
    t.rows.back().number = static_cast<int>(t.rows.size());
    spectrum_.levels.push_back(std::move(kept[p.row]));
  }
  spectrum_.lowest = ref.lowest;
  spectrum_.limit = ref.limit;
  if (problem_.rotational()) {
    std::vector<double> energies;
    energies.reserve(places.size());
    for (const Place& p : places) energies.push_back(p.energy);
    check_run_labels(t, energies, ref.limit);
  }
  stop_if_asked(observer);
  if (request_.check_convergence) {
    lanczos::Settings check_settings = request_.settings;
    check_settings.stop = observer.stop();
    t.convergence = check_convergence(t, check_settings, request_.threads, observer);
    report_convergence(t, observer);
  }
  diagnose(t, request_.max_steps);
  for (const double temperature : request_.temperatures) {
    t.partition.push_back(partition_of(t, temperature));
    if (std::string w = t.partition.back().warning(); !w.empty()) t.warnings.push_back(std::move(w));
  }
  if (stage_) {
    transitions_ = stage_->finish(t);
    // A Q(T) of --partition at the line list's temperature is warned of once.
    for (const std::string& w : transitions_->warnings)
      if (std::find(t.warnings.begin(), t.warnings.end(), w) == t.warnings.end()) t.warnings.push_back(w);
  }
  for (BlockConsumer* c : consumers_) c->on_end(t);
  if (stage_) {
    consumers_.erase(std::find(consumers_.begin(), consumers_.end(), stage_.get()));
    stage_.reset();
  }
  table_ = std::move(t);
}

}  // namespace wexla::problem
