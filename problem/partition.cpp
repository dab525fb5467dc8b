/*
 * Hands the table's rows to linelist::partition_sum, each with its degeneracy: weight 3 at J = 2
 * gives 3 * 5 = 15.
 */
#include "problem/partition.h"

#include <vector>

namespace wexla::problem {

linelist::PartitionSum partition_of(const Table& t, double temperature) {
  std::vector<linelist::PartitionLevel> levels;
  levels.reserve(t.rows.size());
  for (const LevelRow& r : t.rows)
    levels.push_back({r.above_lowest_cm1, r.key.j, static_cast<double>(r.weight * (2 * r.key.j + 1))});
  return linelist::partition_sum(levels, t.js(), t.limit_cm1, temperature);
}

}  // namespace wexla::problem
