/*
 * Picks the block pairs that can have lines by testing J and parity on two blocks at a time.
 */
#include "linelist/selection.h"

#include <cstddef>

namespace wexla::linelist {

bool allowed(const BlockId& a, const BlockId& b) {
  const int dJ = a.J - b.J;
  return dJ >= -1 && dJ <= 1 && !(a.J == 0 && b.J == 0) && a.parity() != b.parity();
}

// The rule is symmetric, so i < j suffices; a block never pairs with itself.
std::vector<std::pair<int, int>> allowed_pairs(const std::vector<BlockId>& blocks) {
  std::vector<std::pair<int, int>> pairs;
  for (std::size_t i = 0; i < blocks.size(); ++i)
    for (std::size_t j = i + 1; j < blocks.size(); ++j)
      if (allowed(blocks[i], blocks[j])) pairs.emplace_back(static_cast<int>(i), static_cast<int>(j));
  return pairs;
}

}  // namespace wexla::linelist
