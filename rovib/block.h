#pragma once
// The symmetry blocks of the J = 0 problem: the exchange of the two hydrogens
// swaps the Radau distances R1 and R2; a state is symmetric (A1) or
// antisymmetric (B2) under it.
//
// A block keeps one coefficient per pair (i, j) of radial indices, i >= j for
// A1 and i > j for B2 (an antisymmetric state vanishes on R1 = R2), the pairs
// in the order (0,0), (1,0), (1,1), (2,0), ... for A1 and (1,0), (2,0), (2,1),
// ... for B2: pair_index gives the position of (i, j) in that order.
#include <cstddef>

namespace wexla::rovib {

// a_prime: the one J = 0 block of a molecule without the exchange symmetry
// (unequal end masses, group Cs(M)), on the full grid; it has no pairs.
enum class Block { a1, b2, a_prime };

inline const char* block_name(Block b) { return b == Block::a1 ? "A1" : b == Block::b2 ? "B2" : "A'"; }

// 1/sqrt(2), correctly rounded: the weight of each point in a pair function
// (|ijk> +- |jik>)/sqrt(2), and of R1 and R2 in the symmetric and
// antisymmetric stretch coordinates (R1 +- R2)/sqrt(2).
inline constexpr double kInvSqrt2 = 0.70710678118654752440;

// The position of the pair (i, j), 0 <= j <= i (j < i for B2), in the block's
// order: i(i+1)/2 + j for A1, i(i-1)/2 + j for B2. pair_index(b, n, 0) is the
// number of pairs of n radial points.
constexpr std::size_t pair_index(Block b, int i, int j) {
  const auto row = static_cast<std::size_t>(i);
  return (b == Block::a1 ? row * (row + 1) / 2 : row * (row - 1) / 2) + static_cast<std::size_t>(j);
}

}  // namespace wexla::rovib
