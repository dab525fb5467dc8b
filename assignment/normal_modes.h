#pragma once
// Normal-mode labels (v1 v2 v3) of the J = 0 levels: symmetric stretch, bend,
// antisymmetric stretch.
//
// The rule reads the spread of each level's probability along three
// coordinates, expectation values over the grid (probabilities full^2 of
// rovib::Basis::unpack):
//   s = (R1 + R2)/sqrt(2)   symmetric stretch, bohr
//   theta = acos(x)         the Radau angle (bend), rad
//   a = (R1 - R2)/sqrt(2)   antisymmetric stretch, bohr
// spread <(q - <q>)^2>. For a near-harmonic mode the spread grows as (v + 1/2):
// its excess d over the ground level's (the lowest A1) counts quanta.
//   1. Stretch quanta N = v1 + v3, from the sum of the s and a spreads (which
//      the local-mode mixing of the two O-H bonds leaves alone): N is the
//      nearest integer of the root n of c1 n + c2 n^2 = d, with c1 the mean
//      excess of 100 and 001 (the lowest A1, resp. B2, level with a harmonic
//      s, resp. a, estimate (spread/ground - 1)/2 within 1/2 of 1 and bend
//      estimate below 1/2) and c2 the mean (d - 2 c1)/4 of the levels with
//      d/c1 within kLabelTolerance of 2 and bend below 1/2 (the two-quantum
//      stretch levels). A B2 level has N >= 1.
//   2. Bend progressions: where a block and N admit one stretch state (A1
//      with N = 0 or 1: 0v0, 1v0; B2 with N = 1 or 2: 0v1, 1v1) the levels
//      in ascending energy are v2 = 0, 1, 2, ..., v3 = 0 (A1) or 1 (B2),
//      v1 = N - v3. A member whose angle spread is not above every lower
//      member's is uncertain.
//   3. The other levels: the bend estimate n2, d of the angle's spread
//      interpolated on the pure bend progression (A1, N = 0; piecewise
//      linear while its excess grows, the last step extended; with fewer than
//      three members the root of c1 n + c2 n^2 = d, c1 the excess of 010, the
//      lowest A1 level with a harmonic bend estimate within 1/2 of 1 and
//      stretch estimates below 1/2, and c2 = (d - 2 c1)/4 of the lowest A1
//      level with d/c1 within kLabelTolerance of 2, stretch below 1/2), v2
//      its nearest integer. The levels of one block with the same N and v2
//      form a stretch polyad: in ascending energy v3 = p, p + 2, ... (p = 0
//      for A1, 1 for B2), v1 = N - v3, the order of water's stretch polyads
//      (200 < 101 < 002, 300 < 201 < 102 < 003).
// A label is uncertain when the estimate of N (or, in step 3, n2) lies more
// than kLabelTolerance from its integer, and every label of a stretch polyad
// with more levels than labels (two levels would share one) is. Without an A1
// level every label is uncertain. v3 is odd exactly for B2 levels, whatever
// the estimates.
#include <span>
#include <vector>

#include "rovib/basis.h"
#include "rovib/block.h"

namespace wexla::assignment {

inline constexpr double kLabelTolerance = 0.35;

// The spreads <(q - <q>)^2> of one level along s, theta and a.
struct ModeSpreads {
  double s = 0;
  double bend = 0;
  double a = 0;
};

// Spreads of the block vector `vector` (normalised, basis.dim(block) values);
// `full` is work of basis.full_dim() values (overwritten).
ModeSpreads mode_spreads(const rovib::Basis& basis, rovib::Block block, std::span<const double> vector,
                         std::span<double> full);

struct LabelInput {
  rovib::Block block = rovib::Block::a1;
  double energy = 0;  // any unit, ascending order not required
  ModeSpreads spreads;
};

struct Label {
  int v1 = 0, v2 = 0, v3 = 0;
  bool uncertain = true;
  double n2 = 0;         // bend quanta, the estimate v2 rounds
  double n_stretch = 0;  // stretch quanta v1 + v3, the estimate N rounds
};

// One label per input, in the same order (the rule above).
std::vector<Label> assign_labels(std::span<const LabelInput> levels);

}  // namespace wexla::assignment
