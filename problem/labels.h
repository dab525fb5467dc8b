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
//               otherwise; once every block is in, the checks of every label
//               of the run (check_run_labels), the listed J = 0 levels as
//               band origins.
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
#include "assignment/rotational_labels.h"
#include "assignment/zero_order.h"
#include "lanczos/solver.h"
#include "problem/problem.h"
#include "problem/table.h"

namespace wexla::problem {

class Labeller {
public:
  // The labeller of `problem`'s levels up to `limit` (hartree) above
  // `reference`: the lowest level of a J = 0 run, the J = 0 ground level of a
  // rotational one. Computes the stretch states on the half grids or on block
  // 0's grids (built, or built here).
  Labeller(Problem& problem, double reference, double limit);

  ~Labeller();

  // The labels of the levels of block b (energies, bounds and vectors of that
  // block, ascending energy); `basis` block b's (the full-grid and rotational
  // kinds; unused on the half grids), `hamiltonian` its operator (the
  // rotational kind). J = 0 runs: one label per level, in the order given,
  // with no class and no vector. Rotational runs: the levels of the
  // rotational labeller, ascending energy, each with the index of the given
  // level it comes from, its class and, where a cluster was rotated, the
  // vector that replaces the given one (a merged pair gives two levels).
  // Reads only what the constructor prepared and the block's own operator:
  // blocks may be labelled at the same time on different threads.
  std::vector<assignment::LabelledLevel> label(int b, std::span<const assignment::BlockLevel> levels,
                                               const rovib::RotationalBasis* basis,
                                               lanczos::BlockOperator* hamiltonian) const;

  double reference() const { return reference_; }
  bool rotational() const { return kind_ == Kind::rotational; }

private:
  Kind kind_;
  double reference_ = 0;
  double limit_ = 0;
  const rovib::Basis* half_ = nullptr;                    // half grids
  std::shared_ptr<const rovib::RotationalBasis> ground_;  // full grid, rotational: block 0's
  std::array<assignment::StretchSet, 2> exchange_;        // half grids: A1, B2
  assignment::StretchSet stretch_;                        // full grid, rotational
  std::unique_ptr<assignment::RotationalLabeller> rotational_;
};

// The labels of `levels` of consecutive blocks `first` .. (their vectors'
// bases `bases` and operators `operators`, one per block, null on the half
// grids; the operators only for the rotational kind), the blocks side by side
// on up to `threads` threads (parallel/side_by_side.h). `levels` is replaced
// by the labelled ones in ascending energy (the lower block first on a tie;
// its own order where no level was split): the energy, bound and vector of
// each (the given vector where none was rotated), its copies those of the
// level it comes from; `runs` (the group's, one per block) count them. The
// labels come back in the same order. A thread the system cannot start ends
// the run through Fatal (status 2).
std::vector<assignment::LabelledLevel> label_levels(const Labeller& labeller, std::vector<lanczos::Level>& levels,
                                                    std::span<lanczos::BlockRun> runs, int first,
                                                    std::span<const rovib::RotationalBasis* const> bases,
                                                    std::span<lanczos::BlockOperator* const> operators, int threads);

// The checks of a rotational run's labels once every block is in
// (assignment::check_labels: the rows' J, parity, class, energy in hartree
// from `energies`, one per row; the J = 0 rows with certain labels as band
// origins; `top` the run's limit, hartree), their marks added to the rows'
// labels, and the uncertain labels counted per J into table.marks.
void check_run_labels(Table& table, std::span<const double> energies, double top);

}  // namespace wexla::problem
