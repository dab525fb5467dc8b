/*
 * Puts quantum labels on the levels of solved blocks. The Labeller constructor prepares the
 * stretch states, and for a rotational run a RotationalLabeller built on them; label() then
 * handles one block using only that prepared state. label_levels calls it for a group of
 * consecutive blocks in parallel, merges the answers by energy and rewrites the caller's levels
 * and run counts to match. check_run_labels comes last, on the finished table, because it compares
 * rows of different blocks.
 */
#include "problem/labels.h"

#include <algorithm>
#include <utility>

#include "assignment/bend_frame.h"
#include "assignment/normal_modes.h"
#include "assignment/projection.h"
#include "parallel/side_by_side.h"
#include "parallel/thread_team.h"
#include "potential/constants.h"
#include "problem/solve.h"
#include "rovib/masses.h"

namespace wexla::problem {
namespace {

assignment::RadialAxis r1_axis(const rovib::RotationalBasis& b) { return {b.r1(), b.t1(), b.g1()}; }
assignment::RadialAxis r2_axis(const rovib::RotationalBasis& b) { return {b.r2(), b.t2(), b.g2()}; }

// The full grid of a J = 0 block of the rotational basis (one projection,
// k = 0).
assignment::FullGrid full_grid(const rovib::RotationalBasis& b) {
  return {r1_axis(b), r2_axis(b), b.n(), b.angular().t(0), b.v(0), b.ceiling()};
}

// Takes one entry per projection. t(k) and v(k) are addressed by k itself, not by its offset from
// kmin: J = 2 with kmin = 1 gives entries for k = 1 and k = 2.
assignment::RotationalBlock rotational_block(const rovib::RotationalBasis& b) {
  assignment::RotationalBlock out;
  out.j = b.J();
  out.kmin = b.kmin();
  out.r1 = r1_axis(b);
  out.r2 = r2_axis(b);
  for (int k = b.kmin(); k <= b.J(); ++k) out.blocks.push_back({k, b.n(), b.angular().t(k), b.v(k)});
  return out;
}

// The labels of a J = 0 block's levels, 0_00, in the order given.
std::vector<assignment::LabelledLevel> unrotated(const std::vector<assignment::Label>& labels,
                                                 std::span<const assignment::BlockLevel> levels) {
  // Label l and level l must describe the same state, so `levels` needs at least as many entries
  // as `labels`.
  std::vector<assignment::LabelledLevel> out(labels.size());
  for (std::size_t l = 0; l < labels.size(); ++l) {
    out[l].source = static_cast<int>(l);
    out[l].energy = levels[l].energy;
    out[l].bound = levels[l].bound;
    out[l].label = {labels[l], 0, 0};
  }
  return out;
}

}  // namespace

Labeller::Labeller(Problem& problem, double reference, double limit)
    : kind_(problem.kind()), reference_(reference), limit_(limit) {
  // half_ is a plain pointer into the problem, which must therefore outlive the labeller on the
  // half grids. ground_ shares ownership, so block 0's basis stays valid here even after
  // Problem::release(0).
  if (kind_ == Kind::half_grids) {
    half_ = &problem.half_basis();
  } else {
    ground_ = problem.shared_basis(0);
  }
  // The margin is given in cm-1 and the limit in hartree, hence the division before adding.
  const double above = limit + assignment::kStretchAboveCm1 / kAutocm;
  const assignment::Surface surface = assignment::surface_of(problem.masses());
  switch (kind_) {
    case Kind::half_grids: exchange_ = assignment::symmetric_stretch_states(*half_, surface, above); break;
    case Kind::full_grid: stretch_ = assignment::local_stretch_states(full_grid(*ground_), surface, above); break;
    case Kind::rotational: {
      const rovib::RotationalBasis& ground = *ground_;
      // With equal end masses both distances share one radial grid, so the r1 axis alone gives the
      // symmetric states, which are then carried over to the full grid. Otherwise the two axes
      // differ and the states come from the full grid directly.
      stretch_ = problem.exchange_symmetry()
                     ? assignment::full_grid_stretch_states(
                           assignment::symmetric_stretch_states(r1_axis(ground), ground.ceiling(), surface, above),
                           ground.nr1())
                     : assignment::local_stretch_states(full_grid(ground), surface, above);
      std::vector<int> js = problem.definition().js;
      // Block 0 is a J = 0 block even when 0 is not among the requested J, so the labeller's list
      // has to start with 0: {3, 5} becomes {0, 3, 5}. Testing for empty first keeps front() off
      // an empty list.
      if (js.empty() || js.front() != 0) js.insert(js.begin(), 0);
      const RadauCoords e = rovib::radau_equilibrium(problem.masses());
      assignment::RotationalRunSetup setup;
      setup.n = ground.n();
      setup.js = js;
      setup.reference = reference_;
      setup.limit = limit;
      setup.exchange_symmetry = problem.exchange_symmetry();
      setup.frame_factor = assignment::bend_frame_factor(problem.masses().m1(), e.R1, problem.masses().m3(), e.R2);
      // Uses stretch_, so it has to follow the assignment above.
      rotational_ = std::make_unique<assignment::RotationalLabeller>(stretch_, rotational_block(ground), setup);
      break;
    }
  }
}

Labeller::~Labeller() = default;

// The two J = 0 kinds return from inside the switch. Only the rotational kind reaches the end,
// where `basis` and `hamiltonian` are dereferenced, so both must be non-null for it; the other
// kinds accept null.
std::vector<assignment::LabelledLevel> Labeller::label(int b, std::span<const assignment::BlockLevel> levels,
                                                       const rovib::RotationalBasis* basis,
                                                       lanczos::BlockOperator* hamiltonian) const {
  if (levels.empty()) return {};
  std::vector<std::span<const double>> vectors;
  vectors.reserve(levels.size());
  // These are views, not copies: the callers' vectors must stay alive and unmoved until the labels
  // are back.
  for (const assignment::BlockLevel& l : levels) vectors.push_back(l.vector);
  switch (kind_) {
    case Kind::half_grids: {
      // Block 0 is A1 and block 1 is B2, the order in which make_blocks lists them, and the same
      // index picks the matching set in exchange_.
      const rovib::Block block = b == 0 ? rovib::Block::a1 : rovib::Block::b2;
      return unrotated(assignment::label_exchange_block(*half_, block, exchange_[static_cast<std::size_t>(b)], vectors,
                                                        reference_, limit_),
                       levels);
    }
    case Kind::full_grid:
      return unrotated(assignment::label_full_grid(full_grid(*ground_), stretch_, vectors, reference_, limit_), levels);
    case Kind::rotational: break;
  }
  // The exchange and the Hamiltonian of the block on this thread alone.
  parallel::ThreadTeam team(1);
  return rotational_->label(*basis, levels, *hamiltonian, team);
}

std::vector<assignment::LabelledLevel> label_levels(const Labeller& labeller, std::vector<lanczos::Level>& levels,
                                                    std::span<lanczos::BlockRun> runs, int first,
                                                    std::span<const rovib::RotationalBasis* const> bases,
                                                    std::span<lanczos::BlockOperator* const> operators, int threads) {
  // The number of blocks comes from `bases`, so it needs one entry per block even where the
  // entries are null.
  const int blocks = static_cast<int>(bases.size());
  // Each block's levels, in ascending energy.
  std::vector<std::vector<int>> members(static_cast<std::size_t>(blocks));
  // Block numbers count over the whole problem, the slots over this group: with first = 3, a level
  // of block 4 goes to members[1]. Indices are pushed in the order given, so each block is
  // ascending only if `levels` is.
  for (std::size_t l = 0; l < levels.size(); ++l)
    members[static_cast<std::size_t>(levels[l].block - first)].push_back(static_cast<int>(l));
  // One slot per block, sized before the threads start: each task writes its own element, so no
  // lock is needed and the result does not depend on which block ends first.
  std::vector<std::vector<assignment::LabelledLevel>> per_block(static_cast<std::size_t>(blocks));
  on_threads(threads, [&] {
    parallel::side_by_side(blocks, threads, [&](int b) {
      const std::vector<int>& m = members[static_cast<std::size_t>(b)];
      // A block without levels leaves its slot empty and adds nothing to the merge below.
      if (m.empty()) return;
      std::vector<assignment::BlockLevel> block_levels;
      block_levels.reserve(m.size());
      for (const int l : m) block_levels.push_back({levels[l].energy, levels[l].bound, levels[l].vector});
      per_block[static_cast<std::size_t>(b)] =
          labeller.label(first + b, block_levels, bases[static_cast<std::size_t>(b)],
                         operators.empty() ? nullptr : operators[static_cast<std::size_t>(b)]);
    });
  });
  // The labelled levels in ascending energy, the lower block first on a tie;
  // within a block the labeller's order.
  struct Labelled {
    // The number in the whole problem, not the slot within the group.
    int block = 0;
    int level = 0;  // the given level it comes from
    assignment::LabelledLevel labelled;
  };
  std::vector<Labelled> all;
  // `source` counts within the block's own levels, and `members` turns it into an index of
  // `levels`: with members {1, 4}, source 1 means level 4.
  for (int b = 0; b < blocks; ++b)
    for (assignment::LabelledLevel& l : per_block[static_cast<std::size_t>(b)])
      all.push_back(
          {first + b, members[static_cast<std::size_t>(b)][static_cast<std::size_t>(l.source)], std::move(l)});
  std::stable_sort(all.begin(), all.end(), [](const Labelled& x, const Labelled& y) {
    if (x.labelled.energy != y.labelled.energy) return x.labelled.energy < y.labelled.energy;
    return x.block < y.block;
  });
  // The vectors: a rotated one, else the given one, moved by the last
  // labelled level of its source and copied by any other.
  std::vector<int> uses(levels.size(), 0);
  // Counts, for each given level, how many labelled ones still need its vector. Two labelled
  // levels from level 4 without vectors of their own give uses[4] = 2: the first copies, the
  // second brings the count to 0 and moves. Moving earlier would leave the later one an empty
  // vector.
  for (const Labelled& l : all)
    if (l.labelled.vector.empty()) ++uses[static_cast<std::size_t>(l.level)];
  std::vector<lanczos::Level> out(all.size());
  // Counted afresh from the labelled levels, because a split pair changes a block's number of
  // levels.
  for (lanczos::BlockRun& r : runs) r.levels = 0;
  for (std::size_t i = 0; i < all.size(); ++i) {
    Labelled& l = all[i];
    lanczos::Level& from = levels[static_cast<std::size_t>(l.level)];
    out[i].block = l.block;
    out[i].energy = l.labelled.energy;
    out[i].bound = l.labelled.bound;
    out[i].copies = from.copies;
    if (!l.labelled.vector.empty()) {
      out[i].vector = std::move(l.labelled.vector);
      // Moving from a vector does not promise to leave it empty. Clearing it makes sure that the
      // labels returned below carry no vectors.
      l.labelled.vector.clear();
    } else if (--uses[static_cast<std::size_t>(l.level)] == 0) {
      out[i].vector = std::move(from.vector);
    } else {
      out[i].vector = from.vector;
    }
    if (!runs.empty()) ++runs[static_cast<std::size_t>(l.block - first)].levels;
  }
  // Only now can the old levels go, as the loop above took vectors and copies from them. A given
  // level that no labelled one names as its source disappears here.
  levels = std::move(out);
  std::vector<assignment::LabelledLevel> labels;
  labels.reserve(all.size());
  for (Labelled& l : all) labels.push_back(std::move(l.labelled));
  return labels;
}

// `energies` runs parallel to table.rows, one value per row in the same order. The rows are turned
// into labelled levels for the shared checks, and only the reasons and the mark counts go back.
void check_run_labels(Table& table, std::span<const double> energies, double top) {
  std::vector<assignment::LabelledLevel> levels(table.rows.size());
  std::vector<assignment::BandOrigin> origins;
  for (std::size_t i = 0; i < table.rows.size(); ++i) {
    const LevelRow& r = table.rows[i];
    assignment::LabelledLevel& l = levels[i];
    l.j = r.key.j;
    l.parity = r.key.parity;
    l.energy = energies[i];
    l.exchange = r.exchange;
    l.exchange_value = r.exchange_value;
    l.label = {r.label, r.ka, r.kc};
    // An uncertain label cannot serve as a reference for others, so it gives no band origin;
    // neither does a J = 0 row outside block 0.
    if (r.block == 0 && r.key.j == 0 && !r.label.uncertain()) origins.push_back({r.label.quanta(), energies[i]});
  }
  assignment::check_labels(levels, origins, top);
  // The levels began with the rows' own labels, reasons included, so this assignment keeps the
  // marks a row already had as the check leaves them. The count that follows has to come after the
  // check to see its marks.
  for (std::size_t i = 0; i < table.rows.size(); ++i) table.rows[i].label.reasons = levels[i].label.parent.reasons;
  table.marks = assignment::count_marks(levels);
}

}  // namespace wexla::problem
