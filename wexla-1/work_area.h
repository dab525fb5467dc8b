#pragma once
// Grid vectors on the 70 x 70 product grid and the shared work area `phi`.
//
// A grid vector holds 8 slots per product-grid point: element (l, i, j), slot
// l = 0..7, q1 index i = 1..70 (point xrad1(i)), q3 index j = 1..70 (point
// xrad2(j)), lies at l + 8 (i - 1) + 560 (j - 1). Loops over a grid vector cover
// the slots 0..jmax only; wexla-1 runs with jmax = 0, so slots 1..7 stay zero.
//
// The work area is three grid vectors in a row: phi0 (the current Lanczos
// vector), phi1 (the Hamiltonian applied to phi0, then the residual of a step)
// and vpot (the capped potential, slot 0). The program's own area `phi` is
// static storage, zero at program start, living for the whole run.
#include <array>
#include <cstddef>

namespace wexla {

inline constexpr int kGridPoints = 70;  // points per coordinate
inline constexpr int kSlots = 8;        // slots per grid point
inline constexpr std::size_t kGridVectorSize = std::size_t{kSlots} * kGridPoints * kGridPoints;  // 39200

// Offset of element (l, i, j) of a grid vector: l from 0, i and j from 1.
constexpr std::size_t grid_index(int l, int i, int j) {
  return static_cast<std::size_t>(l) + std::size_t{kSlots} * static_cast<std::size_t>(i - 1) +
         std::size_t{kSlots} * kGridPoints * static_cast<std::size_t>(j - 1);
}

using GridVector = std::array<double, kGridVectorSize>;

struct WorkArea {
  GridVector phi0{};
  GridVector phi1{};
  GridVector vpot{};
};
static_assert(sizeof(WorkArea) == 3 * kGridVectorSize * sizeof(double), "three grid vectors in a row");

// The program's work area (117600 values, 940800 bytes).
extern WorkArea phi;

}  // namespace wexla
