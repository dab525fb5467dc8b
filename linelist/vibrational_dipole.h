#pragma once
// The dipole's matrices between the vibrational functions of the rotational
// basis (rovib/rotational_basis.h): for every projection block k, the product
// grid R1 x R2 x (block k's angular points), in the body frame (z along R2,
// R1 in the xz half plane).
//
// Radially the matrices are diagonal at the DVR points (R1_i, R2_j), as the
// potential is. In the angle, between the point functions phi^k_a of the
// blocks (angular/projection_bases.h: the functions of the rotational basis,
// positive at their own points), at every radial pair g = (i, j):
//   Z_k(g)(a, b) = integral phi^k_a(x)     mu_z(R1_i, R2_j, x) phi^k_b(x) dx,  k = 0 .. kmax
//   X_k(g)(a, b) = integral phi^(k+1)_a(x) mu_x(R1_i, R2_j, x) phi^k_b(x) dx,  k = 0 .. kmax - 1
// (a a point of the row block, b of the column block): mu_z couples equal k,
// mu_x neighbouring k (the body-frame dipole has no y component). The
// integrals are sums of the Gauss-Legendre rule of angular/gauss_legendre.h
// over N = kmax + n + extra points x_q (weights w_q):
//   Z_k(g)(a, b) = sum_q P_k(q, a) (mu_z(g, q) P_k(q, b)),   P_k(q, a) = sqrt(w_q) phi^k_a(x_q),
// q ascending (X_k the same with P_(k+1)(q, a) and mu_x). Since
// phi^k_a phi^k'_b is (1 - x^2)^((k + k')/2) times a polynomial of degree
// 2n - 2, the rule is exact (to rounding) wherever mu_z and
// mu_x / sqrt(1 - x^2) are polynomials in x of degree <= 2 extra + 1 at each
// radial pair: the integrands are then polynomials of degree
// <= 2 (kmax + n + extra) - 1. The point-charge model (dipole/charges.h) has
// mu_z linear in x and mu_x = sqrt(1 - x^2) times a constant, so extra = 0 is
// exact for it; for the pair of blocks (k + 1, k) the bare rule of k + n
// points is not (its error is of the size of the elements), k + n + 1 is. A
// surface that is no polynomial in x converges with extra like the Gauss rule
// for its smoothness; the default of 8 points is exact to degree 17.
//
// VibrationalDipole(grid, surface, masses, team): evaluates the surface once
// for the nr1 nr2 N geometries (R1_i, R2_j, x_q) (dipole/body_frame.h, the
// molecule's masses; the surface's stops apply), then fills the matrices on
// the team, a piece per block k, kind (z or x) and R1 point i, all R2 points
// (each matrix element one sum in the order above: the same bits for any team
// size).
// matches(basis) says whether a rotational basis is the one of the grid (its
// radial points, n and angular points bit for bit, J <= kmax): the transition
// moments of its vectors need that.
// Storage: (2 kmax + 1) nr1 nr2 n^2 doubles (J = 20, 26 x 26 radial points, 30
// angular: 200 MB) plus the points. Cost: (2 kmax + 1) nr1 nr2 n^2 N
// multiply-adds, the order bases of ProjectionBases(n, kmax) and the rule
// (gsleg: one construction at a time).
//
// Layout: z(k, i, j) and x(k, i, j) are n x n, element (a, b) at a n + b (rows
// the points of block k, for x of block k + 1).
#include <cstddef>
#include <span>
#include <vector>

#include "dipole/surface.h"
#include "parallel/thread_team.h"
#include "potential/radau.h"
#include "rovib/rotational_basis.h"

namespace wexla::linelist {

struct DipoleGrid {
  std::span<const double> r1;  // the radial points of R1 (bohr)
  std::span<const double> r2;  // of R2
  int n = 0;                   // angular points per block
  int kmax = 0;                // the highest projection of the rotational blocks, >= 0
  int extra = 8;               // quadrature points beyond kmax + n; kmax + n + extra <= 300
};

class VibrationalDipole {
public:
  VibrationalDipole(const DipoleGrid& grid, const dipole::Surface& surface, const AtomMasses& masses,
                    parallel::ThreadTeam& team);

  int nr1() const { return nr1_; }
  int nr2() const { return nr2_; }
  int n() const { return n_; }
  int kmax() const { return kmax_; }
  int quadrature_points() const { return quadrature_points_; }
  // Block k's angular points (gsleg's, as in the rotational basis).
  std::span<const double> points(int k) const;
  std::span<const double> z(int k, int i, int j) const { return matrix(z_, k, i, j); }
  std::span<const double> x(int k, int i, int j) const { return matrix(x_, k, i, j); }
  std::size_t storage_bytes() const { return (z_.size() + x_.size() + points_.size()) * sizeof(double); }

  // Whether the matrices belong to the basis: the same radial points, n, every
  // block of the basis within kmax and on the same angular points, bit for bit.
  bool matches(const rovib::RotationalBasis& basis) const;

private:
  std::span<const double> matrix(const std::vector<double>& m, int k, int i, int j) const {
    const std::size_t nn = static_cast<std::size_t>(n_) * n_;
    return std::span(m).subspan(((static_cast<std::size_t>(k) * nr1_ + i) * nr2_ + j) * nn, nn);
  }
  int nr1_, nr2_, n_, kmax_, quadrature_points_;
  std::vector<double> r1_, r2_, points_, z_, x_;
};

}  // namespace wexla::linelist
