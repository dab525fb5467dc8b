#pragma once
// The rotational blocks of a line list and which pairs of them have lines.
//
// A block is one J and one parity of the rotational basis: the Wang
// functions of projections k = kmin .. J (rovib/angular_blocks.h), parity
// (-1)^(J + kmin). The dipole has rank 1 and odd parity, so a pair of blocks
// has lines only when
//   |J - J'| <= 1, not J = J' = 0, and the parity changes
// (the rotational factors of any other pair are zero: the 3j symbols vanish
// or the +K and -K terms cancel; rotational_factors.h). The further rule of a
// molecule with exchange symmetry, the same nuclear-spin species (ortho with
// ortho, para with para), is a rule on levels, not blocks: both species share
// every block, so the caller filters the lines by the levels' exchange
// character.
#include <utility>
#include <vector>

namespace wexla::linelist {

struct BlockId {
  int J = 0;
  int kmin = 0;  // 0 or 1; J >= kmin
  int parity() const { return (J + kmin) % 2 == 0 ? 1 : -1; }
  int blocks() const { return J - kmin + 1; }
  bool has(int k) const { return k >= kmin && k <= J; }
};

bool allowed(const BlockId& a, const BlockId& b);

// Every allowed pair (i, j), i < j, of the blocks listed, in ascending i, then j.
std::vector<std::pair<int, int>> allowed_pairs(const std::vector<BlockId>& blocks);

}  // namespace wexla::linelist
