#pragma once
// The labels of a run's levels, block by block: each block's labels depend on
// its own levels and on what the labeller computes once for the problem, so
// that the blocks can be labelled side by side (or wherever they were
// solved), the same bits in any order.
//   half_grids  v1 v2 v3 by projection on zero-order products
//               (assignment/normal_modes.h), the stretch states of both
//               exchange blocks computed once;
//   full_grid   the same on local stretch states of the full grid
//               (assignment/asymmetric.h);
//   rotational  the vibrational parent and J_KaKc of each (J, parity) block
//               (assignment/rotation.h), the J = 0 stretch states of the full
//               radial grid computed once on block 0's grids: of both
//               exchange blocks for equal end masses, the local ones
//               otherwise.
// A J = 0 level's rotational label is 0_00 (Ka = Kc = 0). The stretch states
// are kept up to the limit plus assignment::kStretchAboveCm1; the window of
// the products reaches the reference plus the limit plus
// assignment::kWindowAboveCm1. The surface is the molecule's
// (assignment::surface_of).
#include <array>
#include <memory>
#include <span>
#include <vector>

#include "assignment/asymmetric.h"
#include "assignment/rotation.h"
#include "assignment/zero_order.h"
#include "lanczos/solver.h"
#include "problem/problem.h"

namespace wexla::problem {

class Labeller {
public:
  // The labeller of `problem`'s levels up to `limit` (hartree) above
  // `reference`: the lowest level of a J = 0 run, the J = 0 ground level of a
  // rotational one. Computes the stretch states on the half grids or on block
  // 0's grids (built, or built here).
  Labeller(Problem& problem, double reference, double limit);

  // The labels of levels of block b (energies and vectors of that block), in
  // the order given; `basis` block b's (the full-grid and rotational kinds;
  // unused on the half grids). Reads only what the constructor prepared:
  // blocks may be labelled at the same time on different threads.
  std::vector<assignment::RotationalLabel> label(int b, std::span<const assignment::FullGridLevel> levels,
                                                 const rovib::RotationalBasis* basis) const;

  double reference() const { return reference_; }

private:
  Kind kind_;
  double reference_ = 0;
  double limit_ = 0;
  const rovib::Basis* half_ = nullptr;                    // half grids
  std::shared_ptr<const rovib::RotationalBasis> ground_;  // full grid, rotational: block 0's
  std::array<assignment::StretchSet, 2> exchange_;        // half grids: A1, B2
  assignment::StretchSet stretch_;                        // full grid, rotational
};

// The labels of `levels` of consecutive blocks `first` .. (their vectors'
// bases `bases`, one per block, null on the half grids), in the order of
// `levels`, the blocks side by side on up to `threads` threads
// (parallel/side_by_side.h). A thread the system cannot start ends the run
// through Fatal (status 2).
std::vector<assignment::RotationalLabel> label_levels(const Labeller& labeller, std::span<const lanczos::Level> levels,
                                                      int first, std::span<const rovib::RotationalBasis* const> bases,
                                                      int threads);

}  // namespace wexla::problem
