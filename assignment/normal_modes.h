#pragma once
// Normal-mode labels (v1 v2 v3) of the J = 0 levels: symmetric stretch, bend,
// antisymmetric stretch.
//
// Each level's eigenvector is projected on zero-order product states
// phi_s(R1, R2) chi_b(x) of its exchange block (zero_order.h). The products
// are orthonormal on the grid, so the weights W = <phi_s chi_b|psi>^2 of one
// level sum to at most 1; the label is that of the product the level holds,
// each product given to at most one level.
//
// Inputs: the run's basis (radial points, kinetic matrices T_R and T_x,
// g_i = 1/(2 m_H r_i^2), the capped potential V(i, j, k)), the surface (for V
// at the equilibrium angle), the levels' block vectors (normalised), the limit.
// Equilibrium: R_e, x_e, the Radau distance and angle cosine of the surface
// minimum (kRadauEquilibrium: R_e = 1.7718344 bohr, Radau angle 107.76539 deg).
//
// 1. Stretch states, per block: all eigenpairs (e_s, phi_s) of
//        H_s = T(R1) + T(R2) + V(R1, R2, x_e)        (V capped, mirrored i >= j)
//    in the block's pair basis (A1: |ii>, (|ij> + |ji>)/sqrt2; B2:
//    (|ij> - |ji>)/sqrt2; i > j), by tql. Kept: e_s <= e_A1,0 + limit +
//    kStretchAboveCm1 (e_A1,0 the lowest A1 stretch energy).
// 2. Polyad N = v1 + v3 of each kept stretch state, from its local-mode
//    content: u_m the nr eigenvectors of T(R) + V(R, R_e, x_e) (one bond
//    varies, ascending); c = U^T Phi_s U (Phi_s the nr x nr matrix phi_s(i, j)
//    on the full radial grid); P_N(s) = sum over m + n = N of c(m, n)^2.
//    Polyad N holds cap(N) = floor(N/2) + 1 (A1) or floor((N + 1)/2) (B2)
//    states; the states go to the slots (N, 1..cap(N)), N = 0..nr - 1, by the
//    assignment maximising sum P_N(s). N_max = the largest N for which every
//    polyad up to N is full. Within (block, N), the states in ascending e_s
//    are v3 = p, p + 2, ... (p = 0 A1, 1 B2), v1 = N - v3 (water's
//    normal-mode order: 200 < 002; 300 < 102; 400 < 202 < 004; 301 < 103; the
//    local-mode pair N00/(N-1)01 lowest).
// 3. Bend states, one set per stretch state s (its mean field):
//        H_b(s) = G_s T_x + diag(Vbar_s(x_k)),  G_s = sum_ij phi_s(i,j)^2 (g_i + g_j),
//        Vbar_s(x_k) = sum_ij phi_s(i,j)^2 V(i, j, k)
//    all eigenvectors chi_b^(s), b = 0..nx-1 ascending: v2 = b.
// 4. Products (s, b), s of polyad N <= N_max, label (v1(s), b, v3(s)),
//    zero-order energy
//        E0(s, b) = <phi_s|T(R1) + T(R2)|phi_s> + G_s <chi_b|T_x|chi_b> + sum_k chi_b(k)^2 Vbar_s(x_k)
//    (= <s b|H|s b>, the diagonal of the grid Hamiltonian). The label window
//    of a block: the products with E0 <= E_lowest + limit + kWindowAboveCm1;
//    widened by further products in ascending E0 while it holds fewer
//    products than the block has levels. The products in the order (s, b).
// 5. Weights: W[l, (s, b)] = ( sum_k chi_b^(s)(k) sum_pair phi_s(pair) psi_l(pair, k) )^2.
// 6. Labels per block: the assignment l -> p(l), distinct products of the
//    window, maximising sum_l W[l, p(l)] (Hungarian method on the L x P
//    matrix). Second label q(l): the product of largest weight other than
//    p(l). w1 = W[l, p(l)], w2 = W[l, q(l)].
// 7. Uncertain (a level may have several reasons; projection.h):
//    weight    w1 < kWeightMin (0.5)
//    mixed     w2 >= kMixRatio (0.4) w1; the level labelled q(l), if any, is
//              marked "mixed" too (both members of a mixed pair)
//    resolved  the product of largest weight is not p(l) (two levels claimed
//              it; it went to the one holding more of it)
//    stretch   P_N(s) < kPolyadMin (0.5) for the label's stretch state
//    leftover  (never at the window sizes above) more levels than products
// v3 is odd exactly for B2 levels by construction (B2 products carry B2
// stretch states).
//
// Deterministic: tql's bits, squares of overlaps (the sign of an eigenvector
// does not matter), every sum in a fixed order, the assignment's stated ties;
// one thread, so the labels do not depend on the run's thread count.
// Cost on the default grid (nr 26, nx 30) at --limit 20000 (135 levels): two
// tql of 351 and 325 pairs (about 2e8 flops, most of the time), the
// populations (4 nr^3 per kept stretch state, 78 kept), one tql of nx per kept
// stretch state, the weights (2 x pairs x nx per stretch state of the window,
// about 25 per block: 5e5 flops per level) and the assignments (L^2 P, L = 82
// and 53, P = 193 and 144): 0.06 s on one core of the development
// machine, against 0.8 s for the levels. Memory: the stretch vectors (pairs x
// kept), the bend vectors (kept x nx^2) and W (L x P), under 2 MB.
#include <span>
#include <vector>

#include "assignment/projection.h"
#include "assignment/zero_order.h"
#include "rovib/basis.h"
#include "rovib/block.h"

namespace wexla::assignment {

struct LevelVector {
  rovib::Block block = rovib::Block::a1;
  double energy = 0;               // hartree
  std::span<const double> vector;  // normalised block vector, basis.dim(block) values
};

// One label per level, in the order given. `limit`: the run's limit, hartree
// above the lowest level (the levels need not reach it). The surface must be
// the one the basis' potential was evaluated from (surface_of the molecule's
// masses).
std::vector<Label> assign_labels(const rovib::Basis& basis, std::span<const LevelVector> levels, double limit,
                                 const Surface& surface);

// Steps 3 to 7 for the levels of one exchange block: `stretch` that block's
// stretch states (symmetric_stretch_states, kept up to limit +
// kStretchAboveCm1), `vectors` the levels' block vectors, `reference` the
// lowest level of the run and `limit` the run's limit above it, hartree (the
// window reaches reference + limit + kWindowAboveCm1). One label per vector,
// in the order given; assign_labels is this for each block, the same bits.
std::vector<Label> label_exchange_block(const rovib::Basis& basis, rovib::Block block, const StretchSet& stretch,
                                        std::span<const std::span<const double>> vectors, double reference,
                                        double limit);

}  // namespace wexla::assignment
