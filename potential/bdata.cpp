/*
 * Defines the shared constants record and its one-time, in-place completion.
 */
#include "potential/bdata.h"

namespace wexla {

Bdata bdata;

void complete_bdata(Bdata& b) {
  // The flag is a plain bool, so first calls must not overlap between threads.
  if (b.completed) return;
  b.autocm = kAutocm;
  b.amh1 *= kElectronMassesPerAmu;
  b.amo *= kElectronMassesPerAmu;
  b.amh2 *= kElectronMassesPerAmu;
  b.pi = 3.141592653589793;
  b.completed = true;
}

}  // namespace wexla
