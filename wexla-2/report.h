#pragma once
// The text wexla-2 writes: its prompt and the lines of its report "wexla-2.out".
//
//   prompt   "   kl (the Lanczos steps) =?"          (standard output)
//   line 1   " " "  kl=" then kl as a free-format integer:   "   kl=       10000"
//   line 2   " " "kl,ierr=" then kl and ierr likewise:  " kl,ierr=       10000           0"
//   levels   "(i7,f20.12,10e15.6)": the index in 7 columns, the energy in cm-1
//            in F20.12, z(i, 1..3) in E15.6; 72 characters. A value too wide for
//            its field fills it with asterisks.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/col_major.h"
#include "common/format.h"
#include "common/line_sink.h"

namespace wexla {

inline constexpr std::string_view kPrompt = "   kl (the Lanczos steps) =?";

std::string kl_line(std::int32_t kl);
std::string completion_line(std::int32_t kl, std::int32_t ierr);
// The level line in a fixed buffer (the report's kl lines allocate nothing), and
// the same text as a string.
FieldLine<72> level_fields(std::int32_t i, double energy, double z1, double z2, double z3);
std::string level_line(std::int32_t i, double energy, double z1, double z2, double z3);

// Writes the level lines i = 1..kl: energy(i), then z(i, 1), z(i, 2), z(i, 3).
// Nothing for kl < 1.
void write_levels(LineSink& out, std::int32_t kl, std::span<const double> energy, ColMajorView<const double> z);

}  // namespace wexla
