#pragma once
// One Lanczos step at a time on slot 0 in the compact layout (compact_hamiltonian.h).
//
// Holds the kinetic matrices, the potential and the three vectors of the
// recursion, about 240 kB, which fit the second-level cache where the grid
// vectors of the work area do not. The four passes of a step are fused into
// three sweeps, every sum kept in the order of lanczos_plain (i outer, j inner):
//   sweep 1: sk and alpha together (two independent sums);
//   sweep 2: the residual and its sum of squares;
//   sweep 3: phi0 = phi1 / beta, the old phi0 becoming phi0a by a pointer swap.
#include <cstdint>
#include <span>

#include "coefficients/record.h"
#include "wexla-1/compact_hamiltonian.h"
#include "wexla-1/work_area.h"

namespace wexla {

class CompactLanczos {
public:
  CompactLanczos() = default;
  CompactLanczos(const CompactLanczos&) = delete;
  CompactLanczos& operator=(const CompactLanczos&) = delete;

  // Copies T1, T2 and slot 0 of vpot, phi0 and phi0a; beta = 0.0.
  void load(std::span<const double, kMatrixSize> t1, std::span<const double, kMatrixSize> t2, const WorkArea& area,
            const GridVector& phi0a);
  // Step k of the recursion; returns {k, alpha, beta, sk}. When the new beta is
  // 0.0 the shift is skipped and the vectors stay as they entered the step.
  LanczosRecord step(std::int32_t k);
  // Writes the current vector, the residual and the previous vector into slot 0
  // of area.phi0, area.phi1 and phi0a; nothing else changes.
  void store(WorkArea& area, GridVector& phi0a) const;

private:
  CompactKinetic t_;
  CompactVector v_;
  CompactVector a_, b_;  // the current and the previous vector, in turn
  CompactVector y_;      // H phi0, then the residual
  CompactVector* x0_ = &a_;
  CompactVector* xa_ = &b_;
  double beta_ = 0.0;
};

}  // namespace wexla
