#pragma once
// Zero-order product states phi_s(R1, R2) chi_b^(s)(x) and the weights of
// eigenvectors on them: the pieces of the projection labels (normal_modes.h).
//
// A product space is a set of m radial points p (the pairs of one exchange
// block of the symmetric basis, or every (i, j) of an R1 x R2 grid) times
// nx angular points. A vector on it stores value(p, k) at p nx + k, the
// layout of rovib::Basis's block vectors; the radial points are orthonormal
// (a pair function (|ij> +- |ji>)/sqrt2 is one point), so overlaps are plain
// sums over p and k.
//
// Stretch states (StretchSet): orthonormal vectors phi_s on the m radial
// points, ascending energy e_s, each with its stretch label (v1, v3) and the
// population of its polyad; a state without a label (outside the complete
// polyads) has v1 = v3 = -1 and gives no product.
//
// Bend states (bend_states): for each stretch state s, all eigenpairs of
//   H_b(s) = G_s T_x + diag(Vbar_s(x_k)),
//   G_s = sum_p phi_s(p)^2 gsum(p),  Vbar_s(x_k) = sum_p phi_s(p)^2 V(p, k)
// (the bend in the stretch state's mean field; sums over p ascending), by tql:
// chi_b^(s), b = 0..nx-1 in ascending eps_b(s); v2 = b. The products (s, b)
// are orthonormal: <s b|s' b'> = delta_ss' <chi_b^(s)|chi_b'^(s)>.
// Zero-order energy E0(s, b) = <s b|H|s b> = K_s + eps_b(s), K_s the stretch
// kinetic energy <phi_s|T(R1) + T(R2)|phi_s> (H = T(R1) + T(R2) +
// (g1 + g2) T_x + V: the angular and potential terms average to H_b(s)).
//
// Weights (weights): W(s, b) = (sum_k chi_b^(s)(k) a_s(k))^2,
// a_s(k) = sum_p phi_s(p) psi(p, k) (p ascending, then k ascending).
//
// The symmetric stretch states (symmetric_stretch_states), per exchange block:
//   1. all eigenpairs of H_s = T(R1) + T(R2) + V(R1, R2, x_e) in the block's
//      pair basis (A1: |ii>, (|ij> + |ji>)/sqrt2; B2: (|ij> - |ji>)/sqrt2;
//      i > j), V capped at the basis' ceiling, evaluated for i >= j, by tql;
//      kept: e_s <= e_A1,0 + above, e_A1,0 the lowest A1 stretch energy;
//   2. the polyad N = v1 + v3 of each kept state from its local-mode content:
//      u_m the nr eigenvectors of T(R) + V(R, R_e, x_e) (one bond varies, m
//      ascending), c = U^T Phi_s U (Phi_s(i, j) = phi_s on the full radial
//      grid), P_N(s) = sum_{m + n = N} c(m, n)^2 (m ascending), N = 0..nr-1;
//      polyad N holds cap(N) = floor(N/2) + 1 (A1) or floor((N + 1)/2) (B2)
//      states, and the states go to the slots (N, 1..cap(N)) by the
//      assignment of largest total P (hungarian.h);
//   3. N_max the largest N with every polyad up to N full; within a polyad
//      N <= N_max the states in ascending e_s take v3 = p, p + 2, ... (p = 0
//      A1, 1 B2), v1 = N - v3 (water's normal-mode order: 200 < 002,
//      400 < 202 < 004; the local-mode pair N00/(N-1)01 lowest, in different
//      blocks). Population: P_N(s) of the state's own polyad.
// Cost, for a block of P pairs on nr radial points: the tql of P (about
// 2.3 P^3 flops; 2e8 on the default grid's 351 A1 pairs), 4 nr^3 per kept
// state for c, and the slot assignment (kept^2 x slots).
#include <array>
#include <span>
#include <vector>

#include "common/col_major.h"
#include "potential/radau.h"
#include "rovib/basis.h"
#include "rovib/block.h"
#include "rovib/potential.h"

namespace wexla::assignment {

struct Quanta {
  int v1 = 0, v2 = 0, v3 = 0;
  friend bool operator==(const Quanta&, const Quanta&) = default;
};

// The surface the stretch states are defined on: the potential of (R1, R2, x)
// and its minimum (R1e, R2e, x_e = cR) in Radau coordinates. surface_of: the
// water surface with a molecule's masses (rovib::radau_surface) and its
// minimum in the molecule's Radau coordinates (rovib::radau_equilibrium; for
// water kRadauEquilibrium to the bit).
struct Surface {
  rovib::RadauPotential potential;
  RadauCoords equilibrium;
};
Surface surface_of(const rovib::Masses& masses);

struct StretchSet {
  int points = 0;                  // m radial points
  int count = 0;                   // states, ascending energy
  std::vector<double> vectors;     // m x count, column-major: phi_s(p) at p + m s
  std::vector<double> energy;      // e_s, hartree
  std::vector<double> kinetic;     // K_s = <phi_s|T(R1) + T(R2)|phi_s>, hartree
  std::vector<int> v1, v3;         // the stretch label; -1 when the state has none
  std::vector<double> population;  // of the state's polyad (local-mode content)
  int complete_to = -1;            // every polyad N <= complete_to is full (N_max)
};

// One angular basis on the radial points of a product space.
struct AngularSet {
  int nx = 0;
  std::span<const double> t;     // nx x nx, column-major: the angular kinetic matrix T_x
  std::span<const double> v;     // m nx: V(p, k) at p nx + k, capped
  std::span<const double> gsum;  // m: g1 + g2 at each radial point
};

struct BendSet {
  int nx = 0;
  std::vector<double> energy;   // eps_b(s) at b + nx s, hartree
  std::vector<double> vectors;  // chi_b^(s)(k) at k + nx (b + nx s)
};

// One distance's grid: n points (bohr, ascending), the n x n kinetic matrix
// -1/(2m) d^2/dR^2 (column-major, hartree, symmetric) and g = 1/(2 m R^2).
struct RadialAxis {
  std::span<const double> points;
  std::span<const double> kinetic;
  std::span<const double> g;
  int size() const { return static_cast<int>(points.size()); }
};

// Both exchange blocks' stretch states (index 0 A1, 1 B2) on the radial grid
// both distances share (`axis`, V capped at `ceiling`), kept up to `above`
// hartree over the lowest A1 stretch energy (the rule above).
std::array<StretchSet, 2> symmetric_stretch_states(const RadialAxis& axis, double ceiling, const Surface& surface,
                                                   double above);
// The same on the radial grid of `basis`.
std::array<StretchSet, 2> symmetric_stretch_states(const rovib::Basis& basis, const Surface& surface, double above);

// Both blocks' stretch states on the full nr x nr radial grid (points
// p = i nr + j: phi(i, j) = phi(j, i) for A1, -phi(j, i) for B2), in
// ascending energy (A1 first on a tie), with their labels; complete_to the
// smaller of the two.
StretchSet full_grid_stretch_states(const std::array<StretchSet, 2>& blocks, int nr);

// The coefficients of a stretch state Phi (n1 x n2 on the R1 x R2 grid) in the
// products of one-bond states u_m(R1) w_n(R2): c = U^T Phi W, formed as
// A = Phi W (each a(i, n) summed over j ascending), then c(m, n) the sum over
// i ascending of U(i, m) A(i, n). u: n1 x n1, w: n2 x n2, a and c: n1 x n2.
void local_product_coefficients(ColMajorView<const double> phi, ColMajorView<const double> u,
                                ColMajorView<const double> w, ColMajorView<double> a, ColMajorView<double> c);

// The radial points of one exchange block of `basis` as a product space:
// gsum(p) = g_i + g_j and V(p, k) = V(i, j, k) of the pair p = (i, j).
struct PairGrid {
  std::vector<double> gsum;
  std::vector<double> v;
};
PairGrid pair_grid(const rovib::Basis& basis, rovib::Block block);

// The bend states of every state of `stretch` in the angular set (the rule above).
BendSet bend_states(const StretchSet& stretch, const AngularSet& angular);

// W(s, b) of the vector psi (m nx values, normalised) for the stretch states
// s in `states`, b = 0..nx-1: w[b + nx i] for states[i] (states.size() nx
// values). work: nx values, overwritten. Cost: states.size() (m nx + nx^2).
void weights(const StretchSet& stretch, const BendSet& bend, std::span<const int> states, std::span<const double> psi,
             std::span<double> w, std::span<double> work);

}  // namespace wexla::assignment
