#pragma once
// Writing side of the report "wexla-2.out" (layout in report/layout.h).
//
// wexla-2 writes line 1 before it reads "ck.dat" (so that a run stopped there
// still replaces the earlier report), line 2 after the eigen step, then the
// level lines; hence three calls rather than one.
#include <cstdint>
#include <span>
#include <string>

#include "common/col_major.h"
#include "common/format.h"
#include "common/line_sink.h"

namespace wexla {

std::string kl_line(std::int32_t kl);
std::string completion_line(std::int32_t kl, std::int32_t ierr);
// The level line in a fixed buffer (the report's kl lines allocate nothing), and
// the same text as a string.
FieldLine<72> level_fields(std::int32_t i, double energy, double z1, double z2, double z3);
std::string level_line(std::int32_t i, double energy, double z1, double z2, double z3);

// Level lines whose numbers did not all fit their fields (written as asterisks,
// as the format defines).
struct FieldOverflow {
  std::int32_t lines = 0;  // how many
  std::int32_t first = 0;  // index i of the first, 0 if none
};

// Writes the level lines i = 1..kl: energy(i) in cm-1, then z(i, 1), z(i, 2),
// z(i, 3). Nothing for kl < 1. Returns which lines hold asterisks.
FieldOverflow write_levels(LineSink& out, std::int32_t kl, std::span<const double> energy,
                           ColMajorView<const double> z);

}  // namespace wexla
