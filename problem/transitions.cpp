/*
 * Builds the line list of a run from its finished blocks and maps it to rows of the final table.
 * The constructor computes the dipole matrices and fixes the order of the blocks, on_block feeds
 * one block's energies, exchange classes and vectors to the list, and finish turns the list's
 * block and level numbers into row indices. The blocks must therefore be delivered before finish,
 * which alone sees the table and so computes Q and the intensities.
 */
#include "problem/transitions.h"

#include <cassert>
#include <chrono>
#include <cmath>
#include <utility>

#include "linelist/intensity.h"
#include "linelist/selection.h"
#include "problem/partition.h"

namespace wexla::problem {

namespace {

using Clock = std::chrono::steady_clock;
double since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

linelist::BlockId block_id(const Block& b) { return {b.key.j, b.kmin}; }

// js must ascend, since its last entry is taken as the largest J; an empty list counts as J = 0.
int top_j(const Problem& problem) { return problem.definition().js.empty() ? 0 : problem.definition().js.back(); }

}  // namespace

int exchange_class(const rovib::Isotopologue& molecule, const LevelRow& row) {
  return molecule.symmetric() ? row.exchange : 0;
}

double TransitionsStage::bytes_from_sizes(const Problem& problem, int extra_points) {
  const rovib::MoleculeGrid& g = problem.grid();
  const double nr1 = g.basis.nr, nr2 = g.nr2, n = g.basis.nx;
  const int kmax = top_j(problem);
  const double points = kmax + n + extra_points;
  // The matrices, the points and the surface's five arrays of its geometries.
  const double dipole = (2.0 * kmax + 1.0) * nr1 * nr2 * n * n + (kmax + 1.0) * n + 5.0 * nr1 * nr2 * points;
  // The kernel's work: the moments of one set (up to the levels of the largest
  // block against the same), its chunk of Y and its pieces' work; bounded by
  // the blocks' own level vectors, counted by the solver's estimate, so a
  // fixed 64 MB covers it and the lines.
  return dipole * sizeof(double) + 64e6;
}

TransitionsStage::TransitionsStage(Problem& problem, TransitionsRequest request, int threads)
    : problem_(problem), request_(std::move(request)), team_(threads) {
  const Clock::time_point start = Clock::now();
  assert(problem.rotational() && request_.surface);
  const rovib::RotationalBasis& basis = problem.rotational_basis(0);
  // The parameter request has been moved from by now, so the member is read.
  const linelist::DipoleGrid grid{basis.r1(), basis.r2(), basis.n(), top_j(problem), request_.extra_points};
  dipole_ = std::make_unique<linelist::VibrationalDipole>(grid, *request_.surface, problem.masses().electron(), team_);
  std::vector<linelist::BlockId> plan;
  // The plan keeps the order of problem.blocks(), so the index on_block passes on is the block's
  // place in the plan.
  for (const Block& b : problem.blocks()) plan.push_back(block_id(b));
  list_ = std::make_unique<linelist::LineList>(*dipole_, std::move(plan), request_.selection);
  seconds_ += since(start);
}

TransitionsStage::~TransitionsStage() = default;

void TransitionsStage::on_block(const FinishedBlock& block) {
  const Clock::time_point start = Clock::now();
  assert(block.levels.size() == block.rows.size());
  assert(block.levels.empty() || dipole_->matches(*block.basis));
  std::vector<double> energies;
  std::vector<int> classes;
  std::vector<std::span<const double>> vectors;
  for (std::size_t c = 0; c < block.rows.size(); ++c) {
    energies.push_back(block.rows[c].above_lowest_cm1);
    classes.push_back(exchange_class(problem_.molecule(), block.rows[c]));
    vectors.push_back(block.levels[c].vector);
  }
  list_->add(block.index, {energies, classes, vectors}, linelist::LineList::Vectors::copied, team_);
  seconds_ += since(start);
}

Transitions TransitionsStage::finish(const Table& table) {
  const Clock::time_point start = Clock::now();
  Transitions out;
  out.surface = request_.surface->name();
  // Level c of block b is the row of block b and column c.
  std::vector<std::vector<int>> rows_of(problem_.blocks().size());
  for (std::size_t r = 0; r < table.rows.size(); ++r) {
    std::vector<int>& of = rows_of[static_cast<std::size_t>(table.rows[r].block)];
    const auto c = static_cast<std::size_t>(table.rows[r].column);
    // Row 5 with block 1 and column 2 gives rows_of[1][2] = 5; a column skipped by the resize
    // holds -1 until its row comes.
    if (of.size() <= c) of.resize(c + 1, -1);
    of[c] = static_cast<int>(r);
  }
  const auto row = [&](const linelist::LevelRef& ref) {
    return rows_of[static_cast<std::size_t>(ref.block)][static_cast<std::size_t>(ref.level)];
  };
  // Without a temperature q stays empty: the lines then carry no intensity and intensity_min is
  // not applied.
  std::optional<double> q;
  if (request_.temperature) {
    out.partition = partition_of(table, *request_.temperature);
    q = out.partition->q;
    if (const std::string w = out.partition->warning(); !w.empty()) out.warnings.push_back(w);
  }
  for (const linelist::Line& l : list_->lines()) {
    TransitionRow t{row(l.upper), row(l.lower), l.wavenumber, l.strength, l.einstein_a, std::nullopt};
    if (q) {
      const LevelRow& up = table.rows[static_cast<std::size_t>(t.upper)];
      const LevelRow& lo = table.rows[static_cast<std::size_t>(t.lower)];
      // Spin weight 3 at J = 2 gives 3 * 5 = 15.
      const double g_up = static_cast<double>(up.weight * (2 * up.key.j + 1));
      t.intensity =
          linelist::intensity(t.einstein_a, t.wavenumber, g_up, lo.above_lowest_cm1, *request_.temperature, *q);
      // The negated >= also drops an intensity that is NaN; one equal to the limit is kept.
      if (request_.intensity_min && !(*t.intensity >= *request_.intensity_min)) continue;
    }
    out.lines.push_back(t);
  }
  out.seconds = seconds_ + since(start);
  return out;
}

}  // namespace wexla::problem
