#pragma once
// The partition function of a rotational run, from its table: Q(T) over the
// run's levels by linelist/partition.h (the one sum and its verdict, which a
// line list's intensities share), each level's degeneracy its nuclear spin
// weight times 2J + 1 (the rows' weight: rovib::spin_statistics), summed in
// the table's order (ascending energy above the J = 0 ground), with the J and
// the limit of the run for the verdict. A run asks for it with
// Request::temperatures; its values are the table's `partition`, its
// warnings among the table's warnings (they leave the run complete: Q is
// what the levels found give, and the warning says what is missing).
// Precondition: the molecule's weights are known (a weight of 0 would leave
// its level out).
#include "linelist/partition.h"
#include "problem/table.h"

namespace wexla::problem {

linelist::PartitionSum partition_of(const Table& table, double temperature);

}  // namespace wexla::problem
