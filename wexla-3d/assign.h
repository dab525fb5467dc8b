#pragma once
// Normal-mode labels (v1 v2 v3) of the J = 0 levels: symmetric stretch, bend,
// antisymmetric stretch.
//
// The rule reads the spread of each level's probability along three
// coordinates, expectation values over the grid (probabilities full^2 of
// Basis3d::unpack):
//   s = (R1 + R2)/sqrt(2)   symmetric stretch, bohr
//   theta = acos(x)         the Radau angle (bend), rad
//   a = (R1 - R2)/sqrt(2)   antisymmetric stretch, bohr
// spread <(q - <q>)^2>. For a near-harmonic mode the spread grows as (v + 1/2):
// its excess over the ground level's (the lowest A1) counts quanta.
//   1. Bend: d = spread_theta - ground's, n2 solves c1 n + c2 n^2 = d, with c1
//      the excess of 010 (the lowest A1 level with a harmonic bend estimate
//      (spread/ground - 1)/2 within 1/2 of 1 and stretch estimates below 1/2)
//      and c2 from 020 (the lowest A1 level with n2 = d/c1 within
//      kLabelTolerance of 2, stretch below 1/2): c2 = (d_020 - 2 c1)/4.
//      v2 = nearest integer of n2.
//   2. Stretch quanta N = v1 + v3: the same with the sum of the s and a
//      spreads (invariant under the local-mode mixing of the two O-H bonds),
//      c1 the mean excess of 100 and 001 (the lowest A1 and lowest B2 levels
//      with a harmonic s, resp. a, estimate within 1/2 of 1, bend below 1/2),
//      c2 the mean (d - 2 c1)/4 of the levels with d/c1 within
//      kLabelTolerance of 2 and bend below 1/2. Where a calibration level is missing: the harmonic
//      slope 2 spread_ground (c1) and c2 = 0.
//   3. v1 and v3: the levels of one block with the same N and v2 form a
//      stretch polyad; in ascending energy they take v3 = p, p + 2, ... (p = 0
//      for A1, 1 for B2) and v1 = N - v3, the order of water's stretch
//      polyads (200 < 101 < 002, 300 < 201 < 102 < 003).
// A label is uncertain when n2 or the estimate of N lies more than
// kLabelTolerance from its integer, and every label of a polyad with more
// levels than labels (v3 would exceed N: two levels would share a label; a B2
// level with N = 0 is one) is uncertain. Without an A1 level every label is.
// v3 is odd exactly for B2 levels, whatever the estimates.
#include <span>
#include <vector>

#include "wexla-3d/basis3d.h"
#include "wexla-3d/symmetry.h"

namespace wexla {

inline constexpr double kLabelTolerance = 0.35;

// The spreads <(q - <q>)^2> of one level along s, theta and a.
struct ModeSpreads {
  double s = 0;
  double bend = 0;
  double a = 0;
};

// Spreads of the block vector `vector` (normalised, basis.dim(block) values);
// `full` is work of basis.full_dim() values (overwritten).
ModeSpreads mode_spreads(const Basis3d& basis, Block block, std::span<const double> vector, std::span<double> full);

struct LabelInput {
  Block block = Block::a1;
  double energy = 0;  // any unit, ascending order not required
  ModeSpreads spreads;
};

struct Label {
  int v1 = 0, v2 = 0, v3 = 0;
  bool uncertain = true;
  double n2 = 0;        // bend quanta, the estimate v2 rounds
  double n_stretch = 0; // stretch quanta v1 + v3, the estimate N rounds
};

// One label per input, in the same order (the rule above).
std::vector<Label> assign_labels(std::span<const LabelInput> levels);

}  // namespace wexla
