#pragma once
// The states file of line-list practice: one line per rovibrational level,
// sorted by energy above the J = 0 ground level (ties by J, then parity, +
// before -, then Ka, then Kc; levels equal in all of these keep the order
// given), bare lines without a heading. The fields, separated by at least one
// blank, in fixed columns (a line is 79 characters):
//
//   columns  field        format  meaning
//    1-12    id           %12d    1-based position in the sorted list (up to 10^12 - 1 in the width)
//   14-25    energy       %12.6f  cm-1 above the J = 0 ground level (up to 99999.999999)
//   27-32    degeneracy   %6d     nuclear spin weight times 2J + 1; "?" (right-aligned)
//                                 when the molecule's weights are not known
//   34-40    J            %7d     total angular momentum
//   42       parity       %1s     + or -: the level's parity
//   44-46    symmetry     %-3s    A1 A2 B1 B2 (C2v(M)), A' A'' without exchange symmetry
//   47-66    v1 v2 v3 Ka Kc  5 x %4d  the vibrational parent and the rotational label
//   68-79    uncertainty  %12.6f  cm-1: the level's residual bound, or with a
//                                 convergence check the larger of the bound and
//                                 the level's largest change on the enlarged grids
//
// The uncertainty is the last field, so that a reader of the first eleven
// fields reads them where they were before it was added.
// A field wider than its column (an energy of 10^5 cm-1 or more) pushes the
// rest of its line right and a blank stays between fields, so a reader that
// splits on blanks reads every line; the fixed columns hold within the ranges
// above.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "common/line_sink.h"

namespace wexla::output {

struct StateLevel {
  double above_ground_cm1 = 0;  // energy above the J = 0 ground level, cm-1
  int spin_weight = 1;          // nuclear spin statistical weight (water: ortho 3, para 1); 0: not known
  int j = 0;                    // J
  int parity = 1;               // +1 or -1
  std::string symmetry;         // "A1", "A2", "B1", "B2", "A'", "A''"
  int v1 = 0, v2 = 0, v3 = 0;   // vibrational parent
  int ka = 0, kc = 0;           // rotational label J_KaKc
  double uncertainty_cm1 = 0;   // cm-1, as in the column above
};

// The order of the file: order[id - 1] is the index in `levels` of the level
// with that id.
std::vector<std::size_t> states_order(std::span<const StateLevel> levels);

// The line of `level` with 1-based id `id`.
std::string state_line(std::int64_t id, const StateLevel& level);

// The lines of `levels` (finite energies), sorted as above, ids 1, 2, ...
void write_states(std::span<const StateLevel> levels, LineSink& out);

// The id write_states gives each of `levels`, in the order given: what the
// transitions file (transitions_file.h) names the levels by.
std::vector<std::int64_t> state_ids(std::span<const StateLevel> levels);

}  // namespace wexla::output
