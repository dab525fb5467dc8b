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
//   rotational  the vibrational parent, J_KaKc and exchange class of each
//               (J, parity) block's levels (assignment/rotational_labels.h:
//               the class from each level's vector, near-degenerate mixtures
//               rotated into the classes, a pair the solver merged split in
//               two; the parents in the frame that turns with the bend;
//               J_KaKc within (parent, class)), the J = 0 stretch states of
//               the full radial grid computed once on block 0's grids: of
//               both exchange blocks for equal end masses, the local ones
//               otherwise; then the checks of every label of the run
//               (check_labels), the J = 0 levels of the run as band origins
//               where J = 0 is listed.
// A J = 0 level's rotational label is 0_00 (Ka = Kc = 0). The stretch states
// are kept up to the limit plus assignment::kStretchAboveCm1; the window of
// the products reaches the reference plus the limit plus
// assignment::kWindowAboveCm1. The surface is the molecule's
// (assignment::surface_of).
#include <memory>
#include <span>
#include <vector>

#include "assignment/asymmetric.h"
#include "assignment/rotation.h"
#include "assignment/rotational_labels.h"
#include "assignment/zero_order.h"
#include "lanczos/solver.h"
#include "problem/problem.h"

namespace wexla::problem {

class Labeller {
public:
  // The labeller of `problem`'s levels in `spectrum` (solved on the problem's
  // blocks, so that every block is built) up to `limit` (hartree) above the
  // reference: the lowest level of the spectrum in a J = 0 run, the J = 0
  // ground level (spectrum.lowest) in a rotational one. Computes the stretch
  // states (and, for a rotational run, what the rotational labeller shares
  // over the blocks) when there is a level to label.
  Labeller(Problem& problem, const lanczos::Spectrum& spectrum, double limit);
  ~Labeller();

  // The labels of the levels of block b (energies, bounds and vectors of that
  // block, ascending energy). J = 0 runs: one label per level, in the order
  // given, with no class and no vector. Rotational runs: the levels of the
  // rotational labeller, ascending energy, each with the index of the given
  // level it comes from, its class and, where a cluster was rotated, the
  // vector that replaces the given one (a merged pair gives two levels).
  // Reads only what the constructor prepared and block b's operator: blocks
  // may be labelled at the same time on different threads, each block once.
  std::vector<assignment::LabelledLevel> label(int b, std::span<const assignment::BlockLevel> levels) const;

  double reference() const { return reference_; }
  bool rotational() const { return kind_ == Kind::rotational; }

private:
  Kind kind_;
  double reference_ = 0;
  double limit_ = 0;
  const rovib::Basis* half_ = nullptr;                   // half grids
  std::vector<const rovib::RotationalBasis*> rotating_;  // full grid, rotational
  std::vector<lanczos::BlockOperator*> operators_;       // rotational
  std::array<assignment::StretchSet, 2> exchange_;       // half grids: A1, B2
  assignment::StretchSet stretch_;                       // full grid, rotational
  std::unique_ptr<assignment::RotationalLabeller> rotational_;
};

// A labelled level of a run: its block, the level of the solver's spectrum it
// comes from (index into spectrum.levels) and its label.
struct RunLevel {
  int block = 0;
  int level = 0;
  assignment::LabelledLevel labelled;
};

// The labels of every level of `spectrum`, the blocks side by side on up to
// `threads` threads (parallel/side_by_side.h), in ascending energy (the
// lower block first on a tie; the spectrum's order where no level was split).
// A rotational run's labels are then checked together (check_labels; the
// listed J = 0 levels with certain labels as band origins, the spectrum's
// limit as the top). A thread the system cannot start ends the run through
// Fatal (status 2).
std::vector<RunLevel> label_levels(const Labeller& labeller, const lanczos::Spectrum& spectrum, int blocks,
                                   int threads);

// The spectrum's levels replaced by the labelled ones, in their order: the
// energy, bound and vector of each (the given vector where none was rotated;
// moved out of `levels`), its copies those of the level it comes from; each
// block's count of reported levels updated.
void take_labelled_levels(lanczos::Spectrum& spectrum, std::vector<RunLevel>& levels);

}  // namespace wexla::problem
