/*
 * Drives the Lanczos recursion and hands one record per step to the sink, stopping after nstep
 * steps or when beta reaches 0.0. A run on slot 0 alone goes through CompactLanczos and is copied
 * back at the end; other values of jmax take the plain loops on the work area itself.
 */
#include "wexla-1/lanczos.h"

#include <cassert>
#include <cmath>

#include "wexla-1/compact_lanczos.h"

namespace wexla {

LanczosEnd lanczos(std::span<const double, kMatrixSize> t1, std::span<const double, kMatrixSize> t2, int jmax,
                   std::int32_t nstep, WorkArea& area, GridVector& phi0a, StepSink& sink) {
  // The compact storage holds a single slot.
  if (jmax != 0) return lanczos_plain(t1, t2, jmax, nstep, area, phi0a, sink);
  // The compact copy lives for the whole run, like the work area it mirrors.
  static CompactLanczos work_storage;
  // One static instance is shared by all calls, so calls must not overlap; load resets its state.
  CompactLanczos* const work = &work_storage;
  work->load(t1, t2, area, phi0a);
  LanczosEnd end;
  for (std::int32_t k = 1; k <= nstep; ++k) {
    const LanczosRecord r = work->step(k);
    sink.step(r);
    end.steps = k;
    // Tested after the sink call, so the final step is reported too.
    if (r.beta == 0.0) {
      end.invariant = true;
      break;
    }
  }
  work->store(area, phi0a);
  return end;
}

LanczosEnd lanczos_plain(std::span<const double, kMatrixSize> t1, std::span<const double, kMatrixSize> t2, int jmax,
                         std::int32_t nstep, WorkArea& area, GridVector& phi0a, StepSink& sink) {
  assert(jmax < kSlots);
  auto& phi0 = area.phi0;
  auto& phi1 = area.phi1;
  double beta = 0.0;
  LanczosEnd end;
  for (std::int32_t k = 1; k <= nstep; ++k) {
    double sk = 0.0;
    for (int i = 1; i <= kGridPoints; ++i) {
      for (int j = 1; j <= kGridPoints; ++j) {
        for (int l = 0; l <= jmax; ++l) sk += phi0[grid_index(l, i, j)];
      }
    }

    hphi_plain(t1, t2, jmax, area);

    double alpha = 0.0;
    for (int i = 1; i <= kGridPoints; ++i) {
      for (int j = 1; j <= kGridPoints; ++j) {
        for (int l = 0; l <= jmax; ++l) {
          const std::size_t e = grid_index(l, i, j);
          alpha += (phi1[e] - beta * phi0a[e]) * phi0[e];
        }
      }
    }

    double ss = 0.0;
    for (int i = 1; i <= kGridPoints; ++i) {
      for (int j = 1; j <= kGridPoints; ++j) {
        for (int l = 0; l <= jmax; ++l) {
          const std::size_t e = grid_index(l, i, j);
          // If H phi0 = 3 phi0 for a unit phi0 at step 1, then alpha = 3, the residual vanishes
          // and the run ends with steps = 1, rounding aside.
          const double t = (phi1[e] - alpha * phi0[e]) - beta * phi0a[e];
          phi1[e] = t;
          ss += t * t;
        }
      }
    }
    beta = std::sqrt(ss);

    end.steps = k;
    // Leaving here avoids dividing by zero below and keeps phi0 and phi0a as they entered the
    // step.
    if (beta == 0.0) {
      end.invariant = true;
      sink.step({k, alpha, beta, sk});
      break;
    }
    for (int i = 1; i <= kGridPoints; ++i) {
      for (int j = 1; j <= kGridPoints; ++j) {
        for (int l = 0; l <= jmax; ++l) {
          const std::size_t e = grid_index(l, i, j);
          // Must precede the next line, which overwrites the old phi0.
          phi0a[e] = phi0[e];
          phi0[e] = phi1[e] / beta;
        }
      }
    }
    sink.step({k, alpha, beta, sk});
  }
  return end;
}

}  // namespace wexla
