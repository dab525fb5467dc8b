#include "problem/labels.h"

#include "assignment/normal_modes.h"
#include "assignment/projection.h"
#include "parallel/side_by_side.h"
#include "potential/constants.h"
#include "problem/solve.h"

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

std::vector<assignment::RotationalLabel> with_rotation_00(const std::vector<assignment::Label>& labels) {
  std::vector<assignment::RotationalLabel> out;
  out.reserve(labels.size());
  for (const assignment::Label& l : labels) out.push_back({l, 0, 0});
  return out;
}

}  // namespace

Labeller::Labeller(Problem& problem, double reference, double limit)
    : kind_(problem.kind()), reference_(reference), limit_(limit) {
  if (kind_ == Kind::half_grids) {
    half_ = &problem.half_basis();
  } else {
    ground_ = problem.shared_basis(0);
  }
  const double above = limit + assignment::kStretchAboveCm1 / kAutocm;
  const assignment::Surface surface = assignment::surface_of(problem.masses());
  switch (kind_) {
    case Kind::half_grids: exchange_ = assignment::symmetric_stretch_states(*half_, surface, above); break;
    case Kind::full_grid: stretch_ = assignment::local_stretch_states(full_grid(*ground_), surface, above); break;
    case Kind::rotational: {
      const rovib::RotationalBasis& ground = *ground_;
      stretch_ = problem.exchange_symmetry()
                     ? assignment::full_grid_stretch_states(
                           assignment::symmetric_stretch_states(r1_axis(ground), ground.ceiling(), surface, above),
                           ground.nr1())
                     : assignment::local_stretch_states(full_grid(ground), surface, above);
      break;
    }
  }
}

std::vector<assignment::RotationalLabel> Labeller::label(int b, std::span<const assignment::FullGridLevel> levels,
                                                         const rovib::RotationalBasis* basis) const {
  if (levels.empty()) return {};
  std::vector<std::span<const double>> vectors;
  vectors.reserve(levels.size());
  for (const assignment::FullGridLevel& l : levels) vectors.push_back(l.vector);
  switch (kind_) {
    case Kind::half_grids: {
      const rovib::Block block = b == 0 ? rovib::Block::a1 : rovib::Block::b2;
      return with_rotation_00(assignment::label_exchange_block(*half_, block, exchange_[static_cast<std::size_t>(b)],
                                                               vectors, reference_, limit_));
    }
    case Kind::full_grid:
      return with_rotation_00(assignment::label_full_grid(full_grid(*ground_), stretch_, vectors, reference_, limit_));
    case Kind::rotational: break;
  }
  return assignment::assign_rotational_labels(rotational_block(*basis), stretch_, levels, reference_, limit_);
}

std::vector<assignment::RotationalLabel> label_levels(const Labeller& labeller, std::span<const lanczos::Level> levels,
                                                      int first, std::span<const rovib::RotationalBasis* const> bases,
                                                      int threads) {
  const int blocks = static_cast<int>(bases.size());
  // Each block's levels, in ascending energy.
  std::vector<std::vector<int>> members(static_cast<std::size_t>(blocks));
  for (std::size_t l = 0; l < levels.size(); ++l)
    members[static_cast<std::size_t>(levels[l].block - first)].push_back(static_cast<int>(l));
  std::vector<std::vector<assignment::RotationalLabel>> per_block(static_cast<std::size_t>(blocks));
  on_threads(threads, [&] {
    parallel::side_by_side(blocks, threads, [&](int b) {
      const std::vector<int>& m = members[static_cast<std::size_t>(b)];
      if (m.empty()) return;
      std::vector<assignment::FullGridLevel> block_levels;
      block_levels.reserve(m.size());
      for (const int l : m) block_levels.push_back({levels[l].energy, levels[l].vector});
      per_block[static_cast<std::size_t>(b)] =
          labeller.label(first + b, block_levels, bases[static_cast<std::size_t>(b)]);
    });
  });
  std::vector<assignment::RotationalLabel> labels;
  labels.reserve(levels.size());
  std::vector<std::size_t> taken(static_cast<std::size_t>(blocks), 0);
  for (const lanczos::Level& level : levels) {
    const auto b = static_cast<std::size_t>(level.block - first);
    labels.push_back(per_block[b][taken[b]++]);
  }
  return labels;
}

}  // namespace wexla::problem
