#pragma once
// The discrete variable representation of one rotational block of the
// triatomic: total angular momentum J and one parity, the projection blocks
// k = kmin .. J of AngularBlocks (angular_blocks.h), each on the full product
// grid R1 x R2 x x_k of its own angular points.
//
//   R1: nr1 points (the distance of atom 1, kinetic matrix with m1),
//   R2: nr2 points (atom 3, with m3; the body-fixed z axis lies along R2),
//   x_k: block k's n angular points,
//   g1_i = 1/(2 m1 R1_i^2), g2_j = 1/(2 m3 R2_j^2),
//   V_k(i, j, a) = min(V(R1_i, R2_j, x_k(a)), ceiling) (a value strictly above
//   the ceiling is replaced by it), evaluated at every point of every block.
// The exchange of atoms 1 and 3 moves the z axis, so it is no symmetry of the
// blocks even for equal masses: the grid is the full R1 x R2 grid. J = 0 with
// J + p even is the single block k = 0 with the Gauss-Legendre points: the J = 0
// problem on the full grid (the only J = 0 block of a molecule without exchange
// symmetry, and the union of the A1 and B2 blocks of one with it).
//
// Vectors: index(k, i, j, a) = (((k - kmin) nr1 + i) nr2 + j) n + a, 0-based:
// block, R1, R2, then the angular point innermost.
//
// Storage: the potential of every block (blocks nr1 nr2 n values), the radial
// and angular matrices; built once, read-only afterwards. Cost: one potential
// evaluation per grid point.
#include <cstddef>
#include <span>
#include <vector>

#include "rovib/angular_blocks.h"
#include "rovib/masses.h"
#include "rovib/potential.h"
#include "rovib/radau_grids.h"
#include "rovib/radial_grid.h"

namespace wexla::rovib {

// Everything that defines the default grid of a molecule; hartree and bohr.
struct RotationalParameters {
  RadialParameters r1;  // R1 (atom 1)
  RadialParameters r2;  // R2 (atom 3)
  int n = 30;           // angular points per block, 1 .. max_block_points(J)
  double ceiling = 1.0;
};

class RotationalBasis {
public:
  // Any radial grids (r1's kinetic matrix with m1, r2's with m3; at least one
  // point each), the angular blocks and a potential. A potential that is not a
  // number at a grid point stops with an input error naming the point.
  RotationalBasis(const RadialGrid& r1, const RadialGrid& r2, const Masses& masses, AngularBlocks angular,
                  const RadauPotential& potential, double ceiling);

  int J() const { return angular_.J(); }
  int kmin() const { return angular_.kmin(); }
  int blocks() const { return angular_.blocks(); }
  int parity() const { return angular_.parity(); }
  int nr1() const { return nr1_; }
  int nr2() const { return nr2_; }
  int n() const { return angular_.n(); }
  int block_dim() const { return nr1_ * nr2_ * n(); }
  int dim() const { return blocks() * block_dim(); }
  std::size_t index(int k, int i, int j, int a) const {
    return ((static_cast<std::size_t>(k - kmin()) * nr1_ + i) * nr2_ + j) * n() + a;
  }

  const Masses& masses() const { return masses_; }
  double ceiling() const { return ceiling_; }
  const AngularBlocks& angular() const { return angular_; }
  std::span<const double> r1() const { return r1_; }  // nr1 points, bohr, ascending
  std::span<const double> r2() const { return r2_; }
  std::span<const double> t1() const { return t1_; }  // nr1 x nr1, column-major, hartree
  std::span<const double> t2() const { return t2_; }  // nr2 x nr2
  std::span<const double> g1() const { return g1_; }  // 1/(2 m1 R1_i^2)
  std::span<const double> g2() const { return g2_; }  // 1/(2 m3 R2_j^2)
  // The capped potential of block k, nr1 nr2 n values at (i nr2 + j) n + a.
  std::span<const double> v(int k) const {
    return std::span(v_).subspan(static_cast<std::size_t>(k - kmin()) * block_dim(), block_dim());
  }

  // Bytes of the grids, matrices and potential held.
  std::size_t storage_bytes() const;

private:
  int nr1_, nr2_;
  Masses masses_;
  double ceiling_;
  AngularBlocks angular_;
  std::vector<double> r1_, r2_, t1_, t2_, g1_, g2_, v_;
};

// The default basis of a molecule for J (0 .. max_rotational_J(p.n)) and parity
// flag p: the grids of optimized_radau_grids, the angular blocks of
// angular_blocks with p.n points (angheg's bits for J <= kMaxJ), the
// surface with the molecule's masses. Needs complete_bdata() to have run.
RotationalBasis rotational_basis(const Masses& masses, const RotationalParameters& parameters, int J, int p);

}  // namespace wexla::rovib
