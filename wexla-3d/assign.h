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
// spread <(q - <q>)^2>. For a near-harmonic mode it grows as (v + 1/2), so with
// the ground level (the lowest A1) as reference
//   n = (spread / spread_ground - 1) / 2
// is close to v. The fundamentals calibrate the slope of each mode: 010 is the
// lowest A1 level above the ground, 001 the lowest B2 level, 100 the lowest A1
// level whose bend estimate is below 1/2 and whose s estimate is nearest 1 among
// the A1 levels up to 010's energy times 2.6; then n = (spread - spread_0) /
// (spread_1 - spread_0) per mode (the harmonic form where a fundamental is
// missing). v = the nearest integer of n, v3 made to the block's parity (even
// for A1, odd for B2) by choosing the nearer integer of that parity.
// A label is uncertain when an estimate is more than `kLabelTolerance` from the
// integer chosen, or when two levels of one symmetry get the same label (both
// are marked). Labels never change v3's parity: v3 is odd exactly for B2.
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
  double n1 = 0, n2 = 0, n3 = 0;  // the estimates the rule rounded
};

// One label per input, in the same order (the rule above).
std::vector<Label> assign_labels(std::span<const LabelInput> levels);

}  // namespace wexla
