#include "wexla-3d/provenance.h"

#include "common/version.h"
#include "potential/bdata.h"
#include "wexla-3d/solve.h"

namespace wexla::app3d {

Provenance provenance_of(const Options& o) {
  const lanczos::Settings s = solver_settings(o);
  const Bdata loaded;  // the masses as the record holds them at program load, amu
  Provenance p;
  p.version = std::string(kVersion);
  p.cm1_per_hartree = kAutocm;
  p.electron_masses_per_amu = kElectronMassesPerAmu;
  p.masses_amu = {loaded.amh1, loaded.amo, loaded.amh2};
  p.max_steps = s.max_steps;
  p.bound_max_cm1 = o.bound_max_cm1.value_or(kBoundMaxCm1);
  p.check_every = s.check_every;
  p.check_growth = s.check_growth;
  p.merge_tol_cm1 = kMergeTolCm1;
  p.margin_cm1 = kMarginCm1;
  p.seeds = kSeeds;
  p.kept_mb = static_cast<int>(s.kept_bytes >> 20);
  return p;
}

}  // namespace wexla::app3d
