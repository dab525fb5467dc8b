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

Labeller::Labeller(Problem& problem, const lanczos::Spectrum& spectrum, double limit)
    : kind_(problem.kind()), limit_(limit) {
  if (kind_ == Kind::half_grids) {
    half_ = &problem.half_basis();
  } else {
    for (int b = 0; b < static_cast<int>(problem.blocks().size()); ++b) {
      rotating_.push_back(&problem.rotational_basis(b));
      if (kind_ == Kind::rotational) operators_.push_back(&problem.op(b));
    }
  }
  if (spectrum.levels.empty()) return;
  reference_ = kind_ == Kind::rotational ? spectrum.lowest : spectrum.levels.front().energy;
  const double above = limit + assignment::kStretchAboveCm1 / kAutocm;
  const assignment::Surface surface = assignment::surface_of(problem.masses());
  switch (kind_) {
    case Kind::half_grids: exchange_ = assignment::symmetric_stretch_states(*half_, surface, above); break;
    case Kind::full_grid: stretch_ = assignment::local_stretch_states(full_grid(*rotating_[0]), surface, above); break;
    case Kind::rotational: {
      const rovib::RotationalBasis& ground = *rotating_[0];
      stretch_ = problem.exchange_symmetry()
                     ? assignment::full_grid_stretch_states(
                           assignment::symmetric_stretch_states(r1_axis(ground), ground.ceiling(), surface, above),
                           ground.nr1())
                     : assignment::local_stretch_states(full_grid(ground), surface, above);
      std::vector<int> js = problem.definition().js;
      if (js.empty() || js.front() != 0) js.insert(js.begin(), 0);
      const RadauCoords e = rovib::radau_equilibrium(problem.masses());
      assignment::RotationalRunSetup setup;
      setup.n = ground.n();
      setup.js = js;
      setup.reference = reference_;
      setup.limit = limit;
      setup.exchange_symmetry = problem.exchange_symmetry();
      setup.frame_factor = assignment::bend_frame_factor(problem.masses().m1(), e.R1, problem.masses().m3(), e.R2);
      rotational_ = std::make_unique<assignment::RotationalLabeller>(stretch_, rotational_block(ground), setup);
      break;
    }
  }
}

Labeller::~Labeller() = default;

std::vector<assignment::LabelledLevel> Labeller::label(int b, std::span<const assignment::BlockLevel> levels) const {
  if (levels.empty()) return {};
  std::vector<std::span<const double>> vectors;
  vectors.reserve(levels.size());
  for (const assignment::BlockLevel& l : levels) vectors.push_back(l.vector);
  switch (kind_) {
    case Kind::half_grids: {
      const rovib::Block block = b == 0 ? rovib::Block::a1 : rovib::Block::b2;
      return unrotated(assignment::label_exchange_block(*half_, block, exchange_[static_cast<std::size_t>(b)], vectors,
                                                        reference_, limit_),
                       levels);
    }
    case Kind::full_grid:
      return unrotated(assignment::label_full_grid(full_grid(*rotating_[0]), stretch_, vectors, reference_, limit_),
                       levels);
    case Kind::rotational: break;
  }
  // The exchange and the Hamiltonian of the block on this thread alone.
  parallel::ThreadTeam team(1);
  return rotational_->label(*rotating_[static_cast<std::size_t>(b)], levels, *operators_[static_cast<std::size_t>(b)],
                            team);
}

std::vector<RunLevel> label_levels(const Labeller& labeller, const lanczos::Spectrum& spectrum, int blocks,
                                   int threads) {
  // Each block's levels, in ascending energy.
  std::vector<std::vector<int>> members(static_cast<std::size_t>(blocks));
  for (std::size_t l = 0; l < spectrum.levels.size(); ++l)
    members[static_cast<std::size_t>(spectrum.levels[l].block)].push_back(static_cast<int>(l));
  std::vector<std::vector<assignment::LabelledLevel>> per_block(static_cast<std::size_t>(blocks));
  on_threads(threads, [&] {
    parallel::side_by_side(blocks, threads, [&](int b) {
      const std::vector<int>& m = members[static_cast<std::size_t>(b)];
      if (m.empty()) return;
      std::vector<assignment::BlockLevel> levels;
      levels.reserve(m.size());
      for (const int l : m)
        levels.push_back({spectrum.levels[l].energy, spectrum.levels[l].bound, spectrum.levels[l].vector});
      per_block[static_cast<std::size_t>(b)] = labeller.label(b, levels);
    });
  });
  std::vector<RunLevel> out;
  for (int b = 0; b < blocks; ++b)
    for (assignment::LabelledLevel& l : per_block[static_cast<std::size_t>(b)]) {
      const int level = members[static_cast<std::size_t>(b)][static_cast<std::size_t>(l.source)];
      out.push_back({b, level, std::move(l)});
    }
  // Ascending energy, the lower block first on a tie; within a block the
  // labeller's order.
  std::stable_sort(out.begin(), out.end(), [](const RunLevel& x, const RunLevel& y) {
    if (x.labelled.energy != y.labelled.energy) return x.labelled.energy < y.labelled.energy;
    return x.block < y.block;
  });
  if (out.empty() || !labeller.rotational()) return out;
  std::vector<assignment::LabelledLevel> all;
  for (RunLevel& r : out) all.push_back(std::move(r.labelled));
  std::vector<assignment::BandOrigin> origins;
  for (std::size_t i = 0; i < out.size(); ++i)
    if (out[i].block == 0 && all[i].j == 0 && !all[i].label.parent.uncertain())
      origins.push_back({all[i].label.parent.quanta(), all[i].energy});
  assignment::check_labels(all, origins, spectrum.limit);
  for (std::size_t i = 0; i < out.size(); ++i) out[i].labelled = std::move(all[i]);
  return out;
}

void take_labelled_levels(lanczos::Spectrum& spectrum, std::vector<RunLevel>& levels) {
  std::vector<lanczos::Level> out;
  out.reserve(levels.size());
  for (lanczos::BlockRun& r : spectrum.runs) r.levels = 0;
  for (RunLevel& r : levels) {
    const lanczos::Level& from = spectrum.levels[static_cast<std::size_t>(r.level)];
    lanczos::Level level;
    level.block = r.block;
    level.energy = r.labelled.energy;
    level.bound = r.labelled.bound;
    level.copies = from.copies;
    out.push_back(std::move(level));
    ++spectrum.runs[static_cast<std::size_t>(r.block)].levels;
  }
  // The vectors: a rotated one, else the given one (each given vector taken
  // once: by its last labelled level of the same source, the others copy).
  std::vector<int> uses(spectrum.levels.size(), 0);
  for (const RunLevel& r : levels)
    if (r.labelled.vector.empty()) ++uses[static_cast<std::size_t>(r.level)];
  for (std::size_t i = 0; i < levels.size(); ++i) {
    RunLevel& r = levels[i];
    if (!r.labelled.vector.empty()) {
      out[i].vector = std::move(r.labelled.vector);
    } else if (--uses[static_cast<std::size_t>(r.level)] == 0) {
      out[i].vector = std::move(spectrum.levels[static_cast<std::size_t>(r.level)].vector);
    } else {
      out[i].vector = spectrum.levels[static_cast<std::size_t>(r.level)].vector;
    }
  }
  spectrum.levels = std::move(out);
}

}  // namespace wexla::problem
