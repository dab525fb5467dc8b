#pragma once
// The discrete variable representation of the J = 0 problem in Radau
// coordinates: the product grid R1 x R2 x x, with the same radial grid for both
// distances and Gauss-Legendre points (gsleg, order m = 0) in x = cos of the
// angle between the Radau vectors.
//
//   H = T_R (x) 1 (x) 1 + 1 (x) T_R (x) 1 + diag(g_i + g_j) (1 (x) 1 (x) T_x) + diag V
//   g_i = 1/(2 m_H r_i^2), V(i, j, k) = min(V(r_i, r_j, x_k), ceiling)
// (a value strictly above the ceiling is replaced by it). V is evaluated for
// i >= j and mirrored, so H commutes exactly with the exchange R1 <-> R2.
// m_H is the end mass (electron masses) of a molecule with equal end masses
// (H2O, D2O, H2-18O).
//
// Grid vectors: the value at R1 = r(i), R2 = r(j), x = x(k), 0-based, is
// full[full_grid().index(i, j, k)] (common/product_grid.h). A symmetry block keeps one coefficient per pair i >= j
// (A1) or i > j (B2) and per k: block[pair_index(b, i, j)*nx + k], the pairs
// in the order of block.h. The basis functions are
// |iik> and (|ijk> +- |jik>)/sqrt(2): unpack gives the values on the full grid
// of a block vector, with sum full^2 == sum block^2 (the squares are the
// probabilities of the grid points; expectation values are sums over the grid).
// The angular index is innermost so that a further angular basis (a projection
// k > 0 of a rotating molecule) adds whole slices of the same shape.
#include <span>
#include <vector>

#include "common/product_grid.h"
#include "dvr/optimized_grid.h"
#include "rovib/block.h"
#include "rovib/masses.h"
#include "rovib/potential.h"
#include "rovib/radial_grid.h"

namespace wexla::rovib {

// The largest grids. The optimized radial grid is contracted by the builder of
// dvr/podvr.h, which delivers at most kOptimizedPoints points from at most
// kPrimitiveCapacity sine points; the angular points are capped far beyond any
// grid the problem needs.
inline constexpr int kMaxRadial = kOptimizedPoints;             // optimized radial points
inline constexpr int kMaxRadialPrimitive = kPrimitiveCapacity;  // primitive sine points
inline constexpr int kMaxAngular = 120;                         // angular points

// Everything that defines the grid; hartree and bohr.
struct BasisParameters {
  int nr_primitive = 120;  // sine points in (r_min, r_max), nr <= nr_primitive <= kMaxRadialPrimitive
  double r_min = 1.0;      // 0 <= r_min < r_max
  double r_max = 3.8;
  int nr = 26;           // optimized radial points, 2 <= nr <= kMaxRadial
  int nx = 30;           // angular points, 2 <= nx <= kMaxAngular
  double ceiling = 1.0;  // cap of the potential, hartree
};

class Basis {
public:
  // The basis of a molecule with equal end masses (masses.symmetric()): the
  // potential-optimized radial grid of optimized_radau_grids (radau_grids.h)
  // along R1, built from p.nr_primitive sine points in (p.r_min, p.r_max) with
  // the reference potential V(R, R_e, cR_e) capped at p.ceiling (R_e, cR_e
  // the molecule's Radau equilibrium; for water kRadauEquilibrium of
  // potential/radau.h), m_H = masses.m1(), the surface radau_surface(masses).
  // Needs complete_bdata() to have run (the grid builder reads the record).
  // Preconditions (the ranges above) are the caller's to check; debug builds
  // assert them.
  Basis(const BasisParameters& p, const Masses& masses);
  // Any radial grid of 2 to kMaxRadialPrimitive points (a sine grid is not
  // contracted), 2 to kMaxAngular angular points, any potential and the end
  // mass `mass` (electron masses) in g_i; debug builds assert the ranges.
  Basis(const RadialGrid& radial, int nx, const RadauPotential& potential, double ceiling, double mass);

  int nr() const { return nr_; }
  int nx() const { return nx_; }
  double mass() const { return mass_; }  // m_H (the end mass), electron masses
  double ceiling() const { return ceiling_; }
  std::span<const double> r() const { return r_; }  // nr points, bohr, ascending
  // Quadrature weights of the radial points (RadialGrid::weights, bohr) and of
  // the angular points (Gauss-Legendre, summing to 2): a function's value at
  // (r_i, r_j, x_k) is its full-grid coefficient over sqrt(w_i w_j w_k).
  std::span<const double> r_weights() const { return r_weights_; }
  std::span<const double> x_weights() const { return x_weights_; }
  std::span<const double> x() const { return x_; }      // nx points, ascending
  std::span<const double> t_r() const { return t_r_; }  // nr x nr, column-major, hartree
  std::span<const double> t_x() const { return t_x_; }  // nx x nx, column-major, eigenvalue l(l+1)
  std::span<const double> g() const { return g_; }      // g_i = 1/(2 m_H r_i^2)
  std::span<const double> v() const { return v_; }      // capped potential on the full grid

  int pairs(Block b) const { return static_cast<int>(pair_index(b, nr_, 0)); }
  int dim(Block b) const { return nx_ * pairs(b); }
  int full_dim() const { return nx_ * nr_ * nr_; }
  // The full grid R1 x R2 x x (nr x nr x nx) of unpack's vectors and of v().
  ProductGridShape full_grid() const { return {nr_, nr_, nx_}; }

  // full = the block vector on the full grid; full.size() == full_dim().
  void unpack(Block b, std::span<const double> block, std::span<double> full) const;
  // The inverse of unpack for a full-grid vector of the block's symmetry (the
  // projection onto the block for any other).
  void pack(Block b, std::span<const double> full, std::span<double> block) const;

private:
  int nr_ = 0;
  int nx_ = 0;
  double mass_ = 0.0;
  double ceiling_ = 0.0;
  std::vector<double> r_, r_weights_, x_, x_weights_, t_r_, t_x_, g_, v_;
};

}  // namespace wexla::rovib
