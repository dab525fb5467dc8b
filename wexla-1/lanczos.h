#pragma once
// The plain three-term Lanczos recursion on the grid vectors of the work area.
//
// Step k = 1..nstep, with beta = 0.0 and the previous vector phi0a as given
// before step 1 (zero in the program). Every sum and element loop runs over i =
// 1..70 (outer), j = 1..70, slot l = 0..jmax (inner), sums from 0.0 in that order:
//   1. sk    = sum of phi0
//   2. phi1  = H phi0                                       (hphi)
//   3. alpha = sum of (phi1 - beta phi0a) phi0              (previous beta)
//   4. t     = (phi1 - alpha phi0) - beta phi0a; phi1 = t; ss = sum of t t
//   5. beta  = sqrt(ss)
//   6. phi0a = phi0, then phi0 = phi1 / beta
//   7. the record {k, alpha, beta (new), sk} goes to the sink.
// No reorthogonalisation, no stopping test: all nstep steps run, even beyond the
// 4900 dimensions of the space.
//
// A residual of norm exactly 0.0 (an invariant subspace reached) cannot be
// normalised: the recursion then hands on that step's record, whose values are
// finite and exact, skips the shift and returns; phi0 and phi0a stay as they
// entered the step and phi1 holds the zero residual.
#include <cstdint>
#include <span>

#include "coefficients/record.h"
#include "wexla-1/hphi.h"
#include "wexla-1/work_area.h"

namespace wexla {

// Receives the coefficients of each step as soon as they are formed.
class StepSink {
public:
  virtual ~StepSink() = default;
  virtual void step(const LanczosRecord& r) = 0;
};

struct LanczosEnd {
  std::int32_t steps = 0;  // steps whose record went to the sink
  bool invariant = false;  // the residual of step `steps` had norm 0.0
};

// The recursion above. With jmax = 0 it runs on a compact copy of slot 0
// (CompactLanczos), the same bytes as lanczos_plain, and writes slot 0 of phi0,
// phi1 and phi0a back at the end; any other jmax runs lanczos_plain.
// Overwrites area.phi0, area.phi1 and phi0a on the slots 0..jmax (jmax <= 7);
// reads vpot, T1, T2. Its compact work (about 240 kB) is static storage that
// lives for the whole run; the loop allocates nothing. Not reentrant.
// Cost per step: one Hamiltonian and four passes over the active elements.
LanczosEnd lanczos(std::span<const double, kMatrixSize> t1, std::span<const double, kMatrixSize> t2, int jmax,
                   std::int32_t nstep, WorkArea& area, GridVector& phi0a, StepSink& sink);

// The recursion by the plain loops on the grid vectors, with hphi_plain.
LanczosEnd lanczos_plain(std::span<const double, kMatrixSize> t1, std::span<const double, kMatrixSize> t2, int jmax,
                         std::int32_t nstep, WorkArea& area, GridVector& phi0a, StepSink& sink);

}  // namespace wexla
