#pragma once
// Labels (v1 v2 v3) of the J = 0 levels of a triatomic without exchange
// symmetry, such as HDO: v1 the stretch along R1 (O-D), v2 the bend, v3 the
// stretch along R2 (O-H).
//
// The grid is the full product R1 x R2 x x with a radial grid of its own for
// each distance (FullGrid: the points, kinetic matrices and g of each, the
// angular kinetic matrix, the capped potential on every point; whatever
// builds the Hamiltonian can hand over its arrays), vectors on it with value
// (i, j, k) at (i n2 + j) nx + k. The rule is that of normal_modes.h with one
// block and these stretch states (local_stretch_states):
//   1. all eigenpairs (e_s, phi_s) of H_s = T1(R1) + T2(R2) + V(R1, R2, x_e)
//      on the n1 x n2 grid (V capped at the grid's ceiling), by tql; kept:
//      e_s <= e_0 + limit + kStretchAboveCm1;
//   2. the mass difference decouples the bonds, so each state is close to one
//      product u_m(R1) w_n(R2) of the local states (u: T1 + V(R1, R2e, x_e);
//      w: T2 + V(R1e, R2, x_e)): c = U^T Phi_s W, population c(m, n)^2; the
//      states go to the products (m, n), m + n < min(n1, n2), by the
//      assignment of largest total population (hungarian.h), each product
//      once, columns in ascending m + n then m; v1 = m, v3 = n;
//   3. N_max the largest N with every (m, N' - m), N' <= N, taken; states
//      beyond it have no label. Population: c(m, n)^2 of the state's own
//      product ("stretch" uncertain below kPolyadMin).
// Then the bend states in each stretch state's mean field
// (G_s = <g1 + g2>_s), the products, the window, the weights, the assignment
// and the marks as for the symmetric molecule (projection.h). (R1e, R2e, x_e)
// is the surface minimum in the Radau coordinates of the molecule's masses.
// Cost: the tql of n1 n2 (about 2.3 (n1 n2)^3 flops: 7e8 for 26 x 26), 4 n^3
// per kept state for c, the product assignment (kept^2 x products), then as
// normal_modes.h.
#include <span>
#include <vector>

#include "assignment/projection.h"
#include "assignment/zero_order.h"

namespace wexla::assignment {

struct FullGrid {
  RadialAxis r1, r2;
  int nx = 0;
  std::span<const double> t_x;  // nx x nx, column-major: the angular kinetic matrix (eigenvalue l(l+1))
  std::span<const double> v;    // n1 n2 nx: the capped potential at (i n2 + j) nx + k
  double ceiling = 0;           // the cap of v, hartree
};

struct FullGridLevel {
  double energy = 0;               // hartree
  std::span<const double> vector;  // normalised, n1 n2 nx values
};

// The stretch states of the grid (steps 1 to 3), kept up to `above` over the
// lowest one; points p = i n2 + j.
StretchSet local_stretch_states(const FullGrid& grid, const Surface& surface, double above);

// One label per level, in the order given; `limit` the run's limit, hartree
// above the lowest level. The surface must be the one v was evaluated from.
std::vector<Label> assign_asymmetric_labels(const FullGrid& grid, std::span<const FullGridLevel> levels, double limit,
                                            const Surface& surface);

// The labels of `vectors` (the levels' vectors on the grid) with the grid's
// stretch states `stretch` (local_stretch_states, kept up to limit +
// kStretchAboveCm1); `reference` the lowest level and `limit` the run's limit
// above it, hartree. assign_asymmetric_labels is this, the same bits.
std::vector<Label> label_full_grid(const FullGrid& grid, const StretchSet& stretch,
                                   std::span<const std::span<const double>> vectors, double reference, double limit);

}  // namespace wexla::assignment
