#pragma once
// Labels of the rovibrational levels of one (J, parity) block: the
// vibrational parent (v1 v2 v3) and the rotational label J_KaKc.
//
// The block's basis: one angular point basis per projection k = kmin..J of J
// on the body-fixed z axis (along R2), each with nx_k points, its kinetic
// matrix L2_k (eigenvalue l(l+1) on Pbar_l^k) and V at its own points, on the
// full R1 x R2 grid (the exchange of the hydrogens moves the z axis, so it is
// no block symmetry). A level's vector holds the k parts one after the other,
// k ascending, part k at (i n2 + j) nx_k + m. The parity of the block is
// (-1)^(J + kmin).
//
// Parent: the products of normal_modes.h with the bend part solved in each k
// block's own basis.
//   - Stretch states phi_s on the full radial grid with their labels: the
//     J = 0 ones, computed once (full_grid_stretch_states of the symmetric
//     molecule's two blocks, phi_s(i, j) = +-phi_s(j, i); local_stretch_states
//     of a molecule without exchange symmetry).
//   - Bend states per block k and stretch state s: G_s L2_k +
//     diag(Vbar_s(x_m^(k))), Vbar_s at block k's own points; v2 = b, the rank
//     in that block. The term g2 [J(J+1) - 2k^2] of block k is a constant per
//     (s, k), <g2>_s [J(J+1) - 2k^2]: it enters E0, not the vectors; a
//     parent's E0 is the lowest over k.
//   - Weight of parent (v1 v2 v3) = sum over k of <phi_s chi_b^(k,s)|psi_k>^2;
//     the k blocks are orthonormal together, so the parents' weights of a
//     level sum to at most 1.
//   - Every parent has exactly J - kmin + 1 levels in the block: each parent
//     has that many places in the assignment of largest total weight
//     (projection.h), the window and the marks (weight, mixed with both
//     members, resolved, stretch, leftover) as at J = 0, the window up to
//     `reference` (the J = 0 ground level) + limit + kWindowAboveCm1. Where two
//     parents' rotational stacks overlap the weights split and the marks say
//     so.
// Rotational label: within (J, parity, parent) the levels in ascending energy
// take the pairs (Ka, Kc) of J (Ka + Kc = J or J + 1) with (-1)^Kc the block's
// parity, in ascending Ka - Kc: the order of an asymmetric top's levels of one
// J (0_J, 1_J, 1_{J-1}, 2_{J-1}, ..., J_0; water's 1_01 < 1_11 < 1_10). A
// parent holding more levels than pairs (a leftover level) repeats the last.
// At J = 0 the block is k = 0 alone and the labels are those of the J = 0
// rule on the full grid.
// Cost: per level (J - kmin + 1) times the J = 0 cost (normal_modes.h), the
// bend states (J - kmin + 1) x (stretch states) tql of nx_k, the assignment
// O(L^2 (J - kmin + 1) P).
#include <span>
#include <utility>
#include <vector>

#include "assignment/asymmetric.h"
#include "assignment/projection.h"
#include "assignment/zero_order.h"

namespace wexla::assignment {

// Block k of a (J, parity) block's angular basis.
struct AngularBlock {
  int k = 0;
  int nx = 0;
  std::span<const double> t;  // nx x nx, column-major: L2_k
  std::span<const double> v;  // n1 n2 nx: the capped potential at (i n2 + j) nx + m, block k's points
};

struct RotationalBlock {
  int j = 0;                         // J
  int kmin = 0;                      // 0 or 1
  RadialAxis r1, r2;                 // R1, R2 (z along R2: g2 is R2's g)
  std::vector<AngularBlock> blocks;  // k = kmin..J, ascending
  int parity() const { return (j + kmin) % 2 == 0 ? 1 : -1; }
};

struct RotationalLabel {
  Label parent;  // v1 v2 v3, weights, marks
  int ka = 0, kc = 0;
};

// One label per level, in the order given. `stretch`: the J = 0 stretch
// states on the full radial grid (points i n2 + j); `reference` the J = 0
// ground level and `limit` the run's limit above it, hartree.
std::vector<RotationalLabel> assign_rotational_labels(const RotationalBlock& block, const StretchSet& stretch,
                                                      std::span<const FullGridLevel> levels, double reference,
                                                      double limit);

// The pairs (Ka, Kc) of J with (-1)^Kc == parity, in ascending Ka - Kc.
std::vector<std::pair<int, int>> rotational_pairs(int j, int parity);

// A molecule with exchange symmetry: the character (+1 or -1) of a level under
// the exchange of the two end atoms, (-1)^(v3 + Ka + Kc); odd levels are ortho
// (nuclear spin weight 3 for H2O), even ones para (1).
int exchange_character(const Quanta& parent, int ka, int kc);

// The C2v(M) symmetry of a level from its exchange character and parity:
// A1 (+, +), A2 (+, -), B1 (-, -), B2 (-, +).
const char* c2v_symmetry(int exchange, int parity);

}  // namespace wexla::assignment
