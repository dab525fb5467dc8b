#pragma once
// Labels of the levels of one block from their weights on zero-order product
// states (zero_order.h), and the marks of what the weights do not decide.
//
// Input: W(l, p) = <p|psi_l>^2 for L levels and P products, each product with
// its label, zero-order energy, the population of its stretch state's polyad
// and a capacity c_p (how many levels may carry it: 1 for J = 0).
//   1. The assignment l -> p(l) maximising sum_l W(l, p(l)), product p given
//      to at most c_p levels: the Hungarian method (hungarian.h) on the
//      columns of each product repeated c_p times, ties to the lower index.
//   2. Second label q(l): the product of largest weight other than p(l) (the
//      first of equal ones); w1 = W(l, p(l)), w2 = W(l, q(l)).
//   3. Uncertain, for one or more reasons:
//        weight    w1 < kWeightMin
//        mixed     w2 >= kMixRatio w1; the level labelled q(l), if any, is
//                  marked "mixed" too (both members of a mixed pair; with
//                  room for several, the one of them holding most of p(l))
//        resolved  the product of largest weight is not p(l): another level
//                  claimed it and holds more of it in the total
//        stretch   the label's stretch state holds less than kPolyadMin of
//                  its polyad (its stretch label is in doubt)
//        leftover  no product was left for the level (more levels than
//                  places): its label is the product of largest weight
//        grid      set by the program, not here: the grid does not hold the
//                  level (wexla-3d/grid_checks.h), whatever its weights
//      and, for the rotational labels (rotational_labels.h), the checks a
//      certain rotational label must pass:
//        exchange  the label's exchange character is not the wavefunction's,
//                  or the wavefunction has none to the tolerance
//        doublet   two levels of one parent and J that lie as a K doublet do
//                  not carry the labels of one
//        stack     the parent's levels of one J are not an asymmetric top's
//                  stack: a label twice, term values out of the top's order,
//                  or a place left empty below others that are filled
//        displaced the level lies below its parent's band origin
// Cost: O(L^2 C) for the assignment (C = sum c_p columns) and L P for the rest.
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "assignment/zero_order.h"

namespace wexla::assignment {

// The thresholds of the marks, and the windows of the products (cm-1 above the
// lowest level, resp. the lowest stretch state, on top of the run's limit).
inline constexpr double kWeightMin = 0.5;          // least weight of a decided label
inline constexpr double kMixRatio = 0.4;           // second weight / first at which a level is mixed
inline constexpr double kPolyadMin = 0.5;          // least polyad population of the label's stretch state
inline constexpr double kWindowAboveCm1 = 8000;    // products up to limit + this above the lowest level
inline constexpr double kStretchAboveCm1 = 16000;  // stretch states up to limit + this above the lowest

// The reasons of an uncertain label, one bit each.
enum Reason : unsigned {
  kReasonWeight = 1u << 0,
  kReasonMixed = 1u << 1,
  kReasonResolved = 1u << 2,
  kReasonStretch = 1u << 3,
  kReasonLeftover = 1u << 4,
  kReasonGrid = 1u << 5,
  kReasonExchange = 1u << 6,
  kReasonDoublet = 1u << 7,
  kReasonStack = 1u << 8,
  kReasonDisplaced = 1u << 9,
};
inline constexpr Reason kReasons[] = {kReasonWeight,    kReasonMixed,    kReasonResolved, kReasonStretch,
                                      kReasonLeftover,  kReasonExchange, kReasonDoublet,  kReasonStack,
                                      kReasonDisplaced, kReasonGrid};

// "weight", "mixed", "resolved", "stretch", "leftover", "exchange", "doublet",
// "stack", "displaced", "grid".
const char* reason_name(Reason reason);
// The names of the bits set, in the order of kReasons, joined by `separator`.
std::string reason_text(unsigned reasons, const char* separator);

struct Label {
  int v1 = 0, v2 = 0, v3 = 0;
  double weight = 0;             // w1, the level's weight on its label's product
  std::optional<Quanta> second;  // the second label (none with a single product)
  double weight2 = 0;            // w2
  double e0 = 0;                 // zero-order energy of the label's product, hartree
  double missing = 0;            // 1 - the level's weight on all the products
  unsigned reasons = 0;          // Reason bits
  bool uncertain() const { return reasons != 0; }
  Quanta quanta() const { return {v1, v2, v3}; }
};

struct Product {
  Quanta label;
  double e0 = 0;          // hartree
  double population = 1;  // of the stretch state's polyad
  int capacity = 1;
};

// w: L x P, column-major (W(l, p) at l + L p). One label per level.
std::vector<Label> label_by_weights(std::span<const double> w, int levels, std::span<const Product> products);

// One angular block of a product space: its bend states and the constant the
// zero-order energy of each stretch state's products gains in it (empty: none).
struct BendBlock {
  const BendSet* bend = nullptr;
  std::span<const double> shift;  // per stretch state, hartree
};

// The labels of one block's levels on the product space of `stretch` and the
// angular blocks (each level's vector the blocks' parts one after the other,
// m nx values each, normalised over all of them): the products (s, b) of the
// stretch states with a label, label (v1(s), b, v3(s)), b below every block's
// nx, E0 = K_s + the lowest over the blocks of eps_b(s) + shift(s); the
// window of those with E0 <= top, widened by further products in ascending E0
// while its places (`capacity` per product) are fewer than the levels, in the
// order (s, b); the weights of each level on the window's products
// (zero_order.h), summed over the blocks in order; label_by_weights with every
// product's capacity `capacity`. Cost: per level and block, (stretch states
// of the window) x (m nx + nx^2), then the assignment.
std::vector<Label> label_levels(const StretchSet& stretch, std::span<const BendBlock> blocks,
                                std::span<const std::span<const double>> vectors, double top, int capacity = 1);

}  // namespace wexla::assignment
