#pragma once
// The shared constants record of the system: atomic masses and unit factors.
//
// At program load the masses are in unified atomic mass units and `autocm`, `pi`
// are zero; `complete_bdata()` (called once at the start of a run) converts the
// masses to electron masses by one in-place 64-bit product each and sets the two
// factors. The grid builders read `autocm` and `pi`; the Radau transforms read the
// masses (only their ratios matter, so either unit serves). Nothing else reads
// the record: the unit factor of a conversion is kAutocm, the masses of a
// molecule a value of its own.
#include "potential/constants.h"

namespace wexla {

struct Bdata {
  double amh1 = atomic_mass::kH;   // first hydrogen
  double amo = atomic_mass::kO16;  // oxygen
  double amh2 = atomic_mass::kH;   // second hydrogen
  double bohr = 0.5291772108;      // angstrom per bohr (not read by any routine)
  double autocm = 0.0;             // cm-1 per hartree, 219474.64 once completed
  double pi = 0.0;                 // 3.141592653589793 once completed
  bool completed = false;          // set by complete_bdata
};

extern Bdata bdata;

// Sets autocm and pi and converts the masses from amu to electron masses in
// place, once: a completed record is left as it is (a second product would take
// the hydrogen mass from 1837.15 to 3.35e6 electron masses). Each program
// completes the shared record once, before the grid builders, which read
// autocm and pi; a test may complete it in every fixture that needs it.
void complete_bdata(Bdata& b = bdata);

}  // namespace wexla
