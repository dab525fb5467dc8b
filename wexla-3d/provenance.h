#pragma once
// What the numbers of a run depend on besides its grid and limit, for the
// JSON: the program's version, the constants, and the solver's settings that
// change a digit or the work (none of them depends on the thread count, which
// changes no digit and is left out with the other ways of sharing the work).
#include <array>
#include <cstdint>
#include <string>

#include "wexla-3d/options.h"

namespace wexla::app3d {

struct Provenance {
  std::string version;                   // "0.9.0"
  double cm1_per_hartree = 0;            // kAutocm
  double electron_masses_per_amu = 0;    // the masses' conversion
  std::array<double, 3> masses_amu{};    // atom 1, O, atom 3, u
  int max_steps = 0;                     // per block
  double bound_max_cm1 = 0;              // converged when the residual bound is at most this
  int check_every = 0;                   // steps between checks, at least
  double check_growth = 0;               // and this fraction of the steps done
  double merge_tol_cm1 = 0;              // copies closer than this are one level
  double margin_cm1 = 0;                 // Ritz values examined above the limit
  std::array<std::uint64_t, 2> seeds{};  // start vectors of the J = 0 blocks: A1, B2 (A' the first)
  int kept_mb = 0;                       // the kept Lanczos vectors of all blocks together, MB
};

// The solver's settings of the options (solver_settings), its energies in
// cm-1 as the options and the program's tolerances state them; the masses of
// the options' molecule.
Provenance provenance_of(const Options& options);

}  // namespace wexla::app3d
