#pragma once
// The partition function of a run's levels at a temperature, and whether the
// run holds enough of the molecule's levels for it: the one sum of Q(T) that
// the intensities of a line list and a printed Q share.
//
//   Q(T) = sum_i g_i exp(-c2 E_i / T),  g_i = the level's degeneracy (nuclear
//   spin weight times 2J + 1), E_i cm-1 above the J = 0 ground,
// summed in the order given (linelist::partition_function of intensity.h:
// the caller's order is part of the bits; a run's levels ascending in
// energy).
//
// A run holds only the J it lists and the levels up to its limit; Q misses
// the rest. What the run can say about the missing part, from its own terms:
//   missing J     every J from 0 to the highest listed must be there (a J
//                 left out of the list leaves all its levels out);
//   top J share   the terms of the highest J listed over Q: the next J adds
//                 about as much again (the terms of successive J fall slowly
//                 where they matter);
//   limit share   the terms of the levels within one kT (T / c2 cm-1) below
//                 the limit over Q: the levels above the limit add about as
//                 much again (a density of levels that grows slowly with
//                 energy).
// Q is converged when no J is missing and both shares are at most
// kPartitionShare (1e-3): then the missing part is of that order, and so is
// the error it makes in an intensity (which is divided by Q).
// warning() words it, naming T, the shares and what to raise: "Q(296 K) =
// 112.3 is not converged: the levels of J = 7, the highest J of the run,
// give 2.1 % of it (raise the top of --J); the levels within 206 cm-1 of the
// limit give 0.4 % of it (raise --limit)". Pure; cost one exponential per
// level.
#include <span>
#include <string>
#include <vector>

namespace wexla::linelist {

inline constexpr double kPartitionShare = 1e-3;

struct PartitionLevel {
  double energy = 0;      // cm-1 above the J = 0 ground
  int j = 0;              // J
  double degeneracy = 0;  // nuclear spin weight x (2J + 1)
};

struct PartitionSum {
  double temperature = 0;  // K
  double q = 0;
  double top_j_share = 0;    // of the highest J listed
  double limit_share = 0;    // of the levels within T / c2 of the limit
  int top_j = 0;             // the highest J listed
  double window = 0;         // T / c2, cm-1
  std::vector<int> missing;  // J from 0 to top_j that the run does not list
  bool converged() const { return missing.empty() && top_j_share <= kPartitionShare && limit_share <= kPartitionShare; }
  // Empty when converged.
  std::string warning() const;
};

// `levels` the run's levels (degeneracies known), `js` the J it lists
// (ascending, at least one), `limit` its limit, cm-1 above the J = 0 ground;
// temperature > 0.
PartitionSum partition_sum(std::span<const PartitionLevel> levels, std::span<const int> js, double limit,
                           double temperature);

}  // namespace wexla::linelist
