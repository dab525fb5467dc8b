#pragma once
// The run of wexla-2: from the Lanczos coefficients of "ck.dat" to the levels
// in "wexla-2.out".
//
//  1. Open the report (replaced from line 1 on, moved into place when closed) and
//     "ck.dat" (created empty if missing). A report that is the coefficient
//     file itself (a link to it) is refused: io_error naming the report.
//  2. Write the prompt to `prompt`, read kl from `input` (read_kl).
//     A kl above the capacity 131072 is refused here, before anything is read
//     from "ck.dat" and before the report is written: io_error on standard input.
//  3. Report line 1; load kl records (load_coefficients: " not enough data",
//     damaged records and steps not each present once end the run there, with
//     line 1 in the report, moved into place as written).
//  4. rst1nx(131072, kl, diag, subdiag, matz = 1, nadd = 1, z): the eigenvalues
//     with the first and last eigenvector components and the projection of the
//     sk vector. For kl < 1 nothing is computed and ierr is 0. A matrix whose
//     entries are all below 2^-500 is scaled up by an exact power of two for
//     the sweep and its eigenvalues scaled back (tiny_matrix.h).
//  5. Report line 2 (kl, ierr); eigenvalues times kAutocm = 219474.64 cm-1 per
//     hartree; one level line per eigenvalue.
//  6. On `warnings`, one line for the eigenvalues that did not converge in 30
//     iterations, each checked by Sturm bisection on the same matrix (good or
//     wrong), one for values that are not finite numbers and one for level lines
//     with a number too wide for its field (wexla-2/ql_check.h); nothing in a
//     clean run. The level lines are all written and the run still returns 0.
// Returns 0; every failure is a Fatal (stop or io_error) for run_program.
//
// The arrays are the run's fixed storage (the program keeps one static instance,
// zero at start); a run reads and writes nothing outside them, but for the copy
// of T_kl that the check of step 6 keeps (allocated once, 2 kl values).
// `progress`, if not null, is told how far the eigen step has got.
#include <array>
#include <cstdint>
#include <iosfwd>
#include <string>

#include "potential/constants.h"
#include "wexla-2/ql_watch.h"

namespace wexla {

inline constexpr std::int32_t kSpectrumCapacity = 131072;

struct SpectrumArrays {
  std::array<double, kSpectrumCapacity> diag{};
  std::array<double, kSpectrumCapacity> subdiag{};
  std::array<double, 3 * static_cast<std::size_t>(kSpectrumCapacity)> z{};  // 3 columns, ld 131072
  std::array<bool, kSpectrumCapacity> unconverged{};
  std::array<std::int32_t, kSpectrumCapacity> record_of{};  // the record of each step, while loading
};

struct SpectrumFiles {
  std::string report = "wexla-2.out";
  std::string coefficients = "ck.dat";
};

int run_wexla2(SpectrumArrays& arrays, std::istream& input, std::ostream& prompt, std::ostream& warnings,
               QlProgress* progress = nullptr, const SpectrumFiles& files = {});

}  // namespace wexla
