#pragma once
// The physics every set of vibrational labels must obey, as the tests check it:
//   parity      (a molecule with exchange symmetry) v3 odd exactly on B2 levels
//   once        each label at most once
//   closure     every label's lower neighbours (v1 - 1, v2 - 1, v3 - step,
//               the others fixed; step 2 within an exchange block, 1 without
//               exchange symmetry) are labels of lower levels: a count that
//               skips a quantum leaves a hole
//   spacings    along every progression (one quantum number stepping by 1,
//               the others fixed, consecutive members) each spacing positive
//               and within kSpacingRatio of its neighbour
//   zero-order  each level within [kBelowZeroOrderCm1, kAboveZeroOrderCm1] of
//               its label's zero-order energy
#include <string>
#include <vector>

#include "assignment/zero_order.h"
#include "rovib/masses.h"

namespace wexla::assignment {

// Water's surface and minimum, on which the water tests' labels are defined.
inline Surface water_surface() { return surface_of(rovib::Masses::water()); }

// Smooth anharmonic ladders (1.33 is the largest ratio of water's to 20000
// cm-1); the bend overtones above the barrier to linearity lie furthest below
// their zero-order energy (their stretch relaxes near linearity, which a
// product with the stretch at the equilibrium angle cannot follow).
inline constexpr double kSpacingRatio = 1.6;
inline constexpr double kBelowZeroOrderCm1 = -1500.0;
inline constexpr double kAboveZeroOrderCm1 = 600.0;

struct Labelled {
  double above_cm1 = 0;
  bool odd = false;  // an exchange-odd (B2) level; false without exchange symmetry
  Quanta label;
  double e0_above_cm1 = 0;
};

enum class Exchange { blocks, none };
inline constexpr Exchange kExchangeBlocks = Exchange::blocks;
inline constexpr Exchange kNoExchange = Exchange::none;

// One line per fault, starting with the check's name ("parity", "twice",
// "closure", "spacings", "spacing not positive", "zero-order").
std::vector<std::string> physics_faults(const std::vector<Labelled>& levels, Exchange exchange);

}  // namespace wexla::assignment
