#pragma once
// The weights of a rotating molecule's level on the J = 0 zero-order products
// phi_s(R1, R2) chi_b^(s)(x), taken in a body frame that turns with the bend.
//
// Why another frame. The blocks' frame has z along R2. A level whose
// vibrational part is a clean J = 0 state Phi_v(q) has, in a frame that
// follows the molecule's principal axes, components G_K(q) = Phi_v(q) c_K;
// in the R2 frame its components are F_k(q) = sum_K d^J_kK(psi(q)) c_K
// Phi_v(q), psi the angle between R2 and that frame's z axis. psi grows with
// the bend, so every F_k is Phi_v times a function of the angle: projected
// block by block on bend states, the weight of a clean state spreads over
// v2 - 1, v2, v2 + 1 (water's (020) 5_05 holds 0.48 of its bend state so, 0.98
// here), and more so at high J. Turning the components back by psi removes
// that factor: sum_K |G_K(q)|^2 = sum_k |F_k(q)|^2 is the density, and the
// weights below are those of the density's own vibrational state.
//
// The frame: z turned from R2 towards R1 by psi = f chi, chi = arccos x the
// angle between R1 and R2, f = m1 R1e^2 / (m1 R1e^2 + m3 R2e^2) at the
// molecule's Radau equilibrium: the frame in which the bend carries no
// angular momentum (m1 R1^2 d(theta1)/dt + m3 R2^2 d(theta2)/dt = 0 for the
// directions theta of R1, R2), to first order about the equilibrium bond
// lengths. With equal end masses f = 1/2: the bisector of R1 and R2. A
// constant offset of the axis (the a axis instead of the bisector) changes no
// weight, since the d matrix of a constant angle is orthogonal.
//
// On the block's Wang components (rovib/exchange.h: F_0 = f_0, F_K = f_K/sqrt 2,
// F_-K = (-1)^(kmin + K) f_K/sqrt 2) the turn is, at each angle,
//   g_k'(x) = sum_k D_k'k(x) f_k(x),
//   D_k'k(x) = sum_{K' = +-k'} sum_{K = +-k} s(K') s(K) d^J_K'K(-f arccos x)
// (angular/wigner_d.h; K = 0 once; s(0) = 1, s(K) = 1/sqrt 2, s(-K) =
// (-1)^(kmin + K)/sqrt 2), orthogonal at every x: the rotation about the
// axis normal to the molecule maps the parity block onto itself. The sign of
// the angle is the one of the exchange operator's d^J(chi) (the same phases of
// the couplings, -g2 up); the other sign turns the frame away from R1 and
// leaves the weights worse than in the R2 frame.
//
// Weights. For a level psi (block vector, normalised) and a stretch state s:
//   a(k, a)  = sum_p phi_s(p) psi(k, p, a)                 (p ascending)
//   f_k(t)   = sum_a a(k, a) phi^k_a(x_t)                   (a ascending)
//   g_k'(t)  = sum_k D_k'k(x_t) f_k(t)                      (k ascending)
//   o(k', b) = sum_t w_t chi_b^(s)(x_t) g_k'(t)             (t ascending)
//   W(s, b)  = sum_k' o(k', b)^2                            (k' ascending)
// on the Gauss-Legendre rule of q = (3J + 2n)/2 points (x_t, w_t; the exchange
// operator's, q >= J + n), phi^k_a the point functions of block k
// (angular/projection_bases.h), chi_b^(s) the J = 0 bend states of stretch
// state s (zero_order.h, bend_states on the J = 0 angular basis) as functions
// of x. The rule integrates every |f_k|^2 exactly (degree <= 2(J + n - 1)), so
// sum_k' sum_t w_t g_k'(t)^2 = 1 and, the chi_b^(s)(x_t) sqrt(w_t) being
// orthonormal, the weights of a level sum to at most 1. At J = 0 the turn is
// the identity and W is the J = 0 weight (to rounding).
//
// Cost per level and stretch state: B n m (the radial sums, most of it; B
// blocks, m = n1 n2 points), B q (n + B) + B q nb for the rest (nb bend
// states kept). Storage: the tables phi (B n q), D (B^2 q) and the bend
// functions of each stretch state (nb q); built once per block, read-only
// afterwards, so any number of threads may use one object with their own
// work.
#include <span>
#include <vector>

#include "angular/gauss_legendre.h"
#include "angular/projection_bases.h"
#include "assignment/zero_order.h"

namespace wexla::assignment {

// f = m1 R1e^2 / (m1 R1e^2 + m3 R2e^2); 0.5 exactly for equal terms.
double bend_frame_factor(double m1, double r1e, double m3, double r2e);

class BendFrame {
public:
  // The block of J, kmin with n = bases.n() points per projection
  // (bases.kmax() >= J; the block's points are those of bases), the rule of
  // (3J + 2n)/2 points, the factor f; the J = 0 bend states `bend` (nx == n,
  // on the points of order 0 of bases) of the stretch states `states`, the
  // first nb of each.
  BendFrame(const ProjectionBases& bases, const QuadratureRule& rule, int J, int kmin, double factor,
            const BendSet& bend, std::span<const int> states, int nb);

  int blocks() const { return blocks_; }
  int bends() const { return nb_; }

  // w[b + nb i] = W(states[i], b), b < nb, for the level psi (blocks() m n
  // values, m = stretch.points). work: work_size() values, overwritten.
  void weights(const StretchSet& stretch, std::span<const double> psi, std::span<double> w,
               std::span<double> work) const;
  std::size_t work_size() const;

private:
  std::vector<int> states_;
  int blocks_, n_, q_, nb_;
  std::vector<double> phi_;   // (b, a, t): phi^k_a(x_t), k = kmin + b
  std::vector<double> d_;     // (b', b, t): D_k'k(x_t)
  std::vector<double> bend_;  // (i, b, t): w_t chi_b^(s)(x_t), s = states[i]
};

}  // namespace wexla::assignment
