#include "wexla-3d/provenance.h"

#include "common/version.h"
#include "potential/bdata.h"
#include "wexla-3d/solve.h"

namespace wexla::app3d {

Provenance provenance_of(const lanczos::Settings& s) {
  Provenance p;
  p.version = std::string(kVersion);
  p.cm1_per_hartree = kAutocm;
  p.electron_masses_per_amu = kElectronMassesPerAmu;
  p.max_steps = s.max_steps;
  p.bound_max_cm1 = s.bound_max_cm1;
  p.check_every = s.check_every;
  p.check_growth = s.check_growth;
  p.merge_tol_cm1 = s.merge_tol_cm1;
  p.margin_cm1 = s.margin_cm1;
  p.seeds = kSeeds;
  p.kept_mb = static_cast<int>(s.kept_bytes >> 20);
  return p;
}

}  // namespace wexla::app3d
