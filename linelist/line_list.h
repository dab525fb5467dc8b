#pragma once
// The lines between the rotational blocks of a run, found block by block as
// the blocks are finished: a consumer that holds a block's states only while
// a block still to come can pair with it.
//
// The plan. The blocks (J, kmin) of the run in the order they will be given
// (a run's order: J ascending, parity + before -); the pairs with lines are
// those of selection.h, allowed(a, b). add(b, levels) takes block b of the
// plan, b = 0, 1, ... in turn (asserted), and finds its lines with every
// earlier block that pairs with it; it then holds block b if a later block
// pairs with it, and lets go of every held block that no later block pairs
// with. With the J ascending that keeps the blocks of J and J - 1 (the four
// blocks of two J at most, as the blocks of J + 1 arrive), whatever the list
// of J (--J 1,2,5: J = 2 is let go when J = 5 arrives).
//
// The levels of a block: their energies (cm-1 above the J = 0 ground), their
// exchange class under the exchange of identical end atoms (+1 or -1: even or
// odd, the nuclear-spin species; 0 without that symmetry) and their vectors
// in the block's rotational basis (transition_moments.h). Borrowed vectors
// must stay valid until the block is let go (until the last add, to be safe);
// copied ones are copied into the list's own storage when the block is held.
//
// The lines of a pair of blocks X (earlier) and Y, for level x of X and y of
// Y, the lower level being the one of lower energy:
//   selected  the lower level at most selection.lower_limit above the ground
//             (the upper is within the run's limit: every level is), the
//             wavenumber nu = E_upper - E_lower above 0 and within
//             [wavenumber_min, wavenumber_max], and the same exchange class
//             when both have one (ortho with ortho, para with para: the
//             dipole does not touch the nuclear spins, and the truncated
//             per-k basis is closed under the exchange only to the
//             convergence of its angular points, so the other pairs are not
//             zero by themselves);
//   computed  T(x, y) by TransitionMoments on two sets of states, chosen so
//             that every selected pair is computed once and only those that
//             can be selected are:
//               rows the levels of Y, columns the low levels of X;
//               rows the levels of X that are not low, columns the low levels of Y;
//             "low" a level at most lower_limit above the ground, the rows
//             only those below the highest low level of the columns plus
//             wavenumber_max. The columns are the kernel's lanes (its cost
//             is (2 n terms + 2 rows) dim per column), so the few low levels
//             are the cheap side. Which of the two sets computes a pair
//             depends on the energies alone, so the bits do too.
//   line      S = line_strength(T) (D^2), A = einstein_a(nu, S, J_upper).
// lines() lists them pair by pair in the order the pairs are computed (block
// b's pairs when b is added, the earlier blocks ascending), within a pair
// the first set's rows ascending, then its columns, then the second set's:
// an order that depends on the plan and the energies alone. Every number is
// the same bits for any team size (transition_moments.h).
//
// Storage: the held blocks' levels (and their vectors when copied), the
// kernel's work (TransitionMoments) and the lines (40 bytes each). Cost: per
// pair the kernel's flops for the two sets, see transition_moments.h.
#include <cstddef>
#include <limits>
#include <memory>
#include <span>
#include <vector>

#include "linelist/selection.h"
#include "linelist/transition_moments.h"
#include "linelist/vibrational_dipole.h"
#include "parallel/thread_team.h"

namespace wexla::linelist {

struct LineSelection {
  double lower_limit = std::numeric_limits<double>::infinity();     // cm-1 above the J = 0 ground
  double wavenumber_min = 0.0;                                      // cm-1
  double wavenumber_max = std::numeric_limits<double>::infinity();  // cm-1
  // Lines only between levels of the same exchange class (when both have
  // one). Off only to measure what the truncated basis leaves between the
  // classes.
  bool same_exchange_class = true;
};

struct BlockLevels {
  std::span<const double> energies;                  // cm-1 above the J = 0 ground, one per level
  std::span<const int> exchange;                     // +1, -1, or 0 (no exchange symmetry), one per level
  std::span<const std::span<const double>> vectors;  // one per level, in the block's basis
};

// A level of the plan: its block (index in the plan) and its index there.
struct LevelRef {
  int block = 0;
  int level = 0;
  friend bool operator==(const LevelRef&, const LevelRef&) = default;
};

struct Line {
  LevelRef upper, lower;
  double wavenumber = 0;  // cm-1, E_upper - E_lower
  double strength = 0;    // S, debye^2
  double einstein_a = 0;  // s^-1
};

class LineList {
public:
  enum class Vectors { borrowed, copied };

  // The dipole's matrices must cover every block of the plan (J <= kmax) and
  // outlive the list.
  LineList(const VibrationalDipole& dipole, std::vector<BlockId> plan, const LineSelection& selection);
  ~LineList();
  LineList(const LineList&) = delete;
  LineList& operator=(const LineList&) = delete;

  // Block b of the plan, the next one (asserted); its levels' spans of equal
  // length. The kernel runs on `team`.
  void add(int b, const BlockLevels& levels, Vectors vectors, parallel::ThreadTeam& team);

  std::span<const BlockId> plan() const { return plan_; }
  std::span<const Line> lines() const { return lines_; }
  // The blocks held now (their indices in the plan, ascending).
  std::vector<int> held() const;
  // Bytes held: the held blocks' levels and copied vectors, the kernel's work, the lines.
  std::size_t storage_bytes() const;

private:
  struct Held;
  void pair(const Held& x, const Held& y, parallel::ThreadTeam& team);

  std::vector<BlockId> plan_;
  LineSelection selection_;
  TransitionMoments moments_;
  std::vector<std::unique_ptr<Held>> held_;  // by block; empty once let go or when never held
  int next_ = 0;
  std::vector<Line> lines_;
  std::vector<double> T_;  // one set's moments
};

}  // namespace wexla::linelist
