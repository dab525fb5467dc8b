/*
 * Gathers into one record the constants, masses, tolerances and solver settings that a run's
 * numbers depend on. The solver's values come from solver_settings, so they are recorded as
 * derived there.
 */
#include "wexla-3d/provenance.h"

#include "common/version.h"
#include "potential/constants.h"

namespace wexla::app3d {

Provenance provenance_of(const Options& o) {
  const lanczos::Settings s = solver_settings(o);
  Provenance p;
  p.version = std::string(kVersion);
  p.cm1_per_hartree = kAutocm;
  p.electron_masses_per_amu = kElectronMassesPerAmu;
  p.masses_amu = {o.molecule.m1, o.molecule.m2, o.molecule.m3};
  p.max_steps = s.max_steps;
  p.bound_max_cm1 = o.bound_max_cm1.value_or(kBoundMaxCm1);
  p.check_every = s.check_every;
  p.check_growth = s.check_growth;
  p.merge_tol_cm1 = kMergeTolCm1;
  p.margin_cm1 = kMarginCm1;
  p.seeds = {1, 2};  // blocks 0 and 1 start from seeds 1 and 2 (problem/problem.h)
  // Bytes to whole units of 2^20, rounded down: 3145727 bytes give 2.
  p.kept_mb = static_cast<int>(s.kept_bytes >> 20);
  return p;
}

}  // namespace wexla::app3d
