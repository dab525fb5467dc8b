/*
 * Builds the product grid of the J = 0 problem and converts vectors between that grid and the two
 * exchange-symmetry blocks. One constructor makes the optimized radial grid of a molecule and
 * delegates to the other, which copies the radial data, adds the angular points and tabulates the
 * capped potential. Afterwards the tables stay fixed, and unpack and pack only read the grid
 * sizes, writing to storage the caller provides.
 */
#include "rovib/basis.h"

#include <cassert>
#include <cmath>
#include <string>

#include "angular/gsleg.h"
#include "common/fatal.h"
#include "common/product_grid.h"
#include "rovib/radau_grids.h"

namespace wexla::rovib {
namespace {

[[maybe_unused]] bool parameters_in_range(const BasisParameters& p) {
  return p.nr >= 2 && p.nr <= kMaxRadial && p.nr_primitive >= p.nr && p.nr_primitive <= kMaxRadialPrimitive &&
         p.nx >= 2 && p.nx <= kMaxAngular && p.r_min >= 0.0 && p.r_max > p.r_min;
}

RadialGrid molecule_radial_grid(const BasisParameters& p, const Masses& masses) {
  assert(parameters_in_range(p) && masses.symmetric());
  const RadialParameters radial{p.nr_primitive, p.r_min, p.r_max, p.nr};
  // The same parameters go in for both distances and the masses are symmetric, so one of the two
  // grids serves R1 and R2 alike.
  return optimized_radau_grids(masses, radial, radial, p.ceiling).r1;
}

}  // namespace

Basis::Basis(const BasisParameters& p, const Masses& masses)
    : Basis(molecule_radial_grid(p, masses), p.nx, radau_surface(masses), p.ceiling, masses.m1()) {}

Basis::Basis(const RadialGrid& radial, int nx, const RadauPotential& potential, double ceiling, double mass)
    : nr_(radial.size()), nx_(nx), mass_(mass), ceiling_(ceiling) {
  assert(nr_ >= 2 && nr_ <= kMaxRadialPrimitive && nx_ >= 2 && nx_ <= kMaxAngular);
  assert(radial.kinetic.size() == static_cast<std::size_t>(nr_) * nr_);
  assert(radial.weights.size() == radial.points.size());
  // The points must be in place first: both g_ and the potential table below are computed from
  // them.
  r_ = radial.points;
  r_weights_ = radial.weights;
  t_r_ = radial.kinetic;

  // Angular points and kinetic matrix, order m = 0.
  x_.resize(nx_);
  t_x_.resize(static_cast<std::size_t>(nx_) * nx_);
  std::vector<double> u(static_cast<std::size_t>(nx_) * nx_);
  int count = nx_;
  gsleg(nx_, count, x_, t_x_, 0, u);
  if (count != nx_) stop(" gsleg accepted fewer angular points than asked");
  // Gauss-Legendre weights from the first row of u: w_k = 2 u(1, k)^2.
  x_weights_.resize(nx_);
  for (int k = 0; k < nx_; ++k)
    x_weights_[k] = 2.0 * (u[static_cast<std::size_t>(k) * nx_] * u[static_cast<std::size_t>(k) * nx_]);

  g_.resize(nr_);
  for (int i = 0; i < nr_; ++i) g_[i] = 1.0 / (2.0 * mass_ * (r_[i] * r_[i]));

  // Capped potential, evaluated for i >= j and mirrored.
  const ProductGridShape grid = full_grid();
  v_.resize(grid.size());
  for (int i = 0; i < nr_; ++i) {
    // With nr = 26 and nx = 30 this takes 351 * 30 = 10530 potential calls instead of 20280.
    for (int j = 0; j <= i; ++j) {
      for (int k = 0; k < nx_; ++k) {
        double value = potential(r_[i], r_[j], x_[k]);
        // Tested before the cap, because a comparison with NaN is false and the value would pass
        // the ceiling unchanged into v_.
        if (std::isnan(value))
          io_error("potential", "not a number at R1 = " + std::to_string(r_[i]) + ", R2 = " + std::to_string(r_[j]) +
                                    ", x = " + std::to_string(x_[k]) + " bohr: the radial range is unphysical");
        if (value > ceiling_) value = ceiling_;
        v_[grid.index(i, j, k)] = value;
        v_[grid.index(j, i, k)] = value;
      }
    }
  }
}

// Each off-diagonal coefficient c lands on two grid points as c/sqrt(2) and +-c/sqrt(2), whose
// squares add up to c^2 again.
void Basis::unpack(Block b, std::span<const double> block, std::span<double> full) const {
  assert(static_cast<int>(block.size()) == dim(b) && static_cast<int>(full.size()) == full_dim());
  const double sign = b == Block::a1 ? 1.0 : -1.0;
  const ProductGridShape shape = full_grid();
  for (int i = 0; i < nr_; ++i) {
    // B2 has no pairs i = i, so the pointer stays null and the diagonal rows are written as zeros;
    // full may still hold old values there.
    const double* diagonal_in = nullptr;
    if (b == Block::a1) diagonal_in = block.data() + pair_index(b, i, i) * nx_;
    for (int j = 0; j < i; ++j) {
      const double* in = block.data() + pair_index(b, i, j) * nx_;
      double* ij = full.data() + shape.row(i, j);
      double* ji = full.data() + shape.row(j, i);
      for (int k = 0; k < nx_; ++k) {
        const double h = in[k] * kInvSqrt2;
        ij[k] = h;
        ji[k] = sign * h;
      }
    }
    double* ii = full.data() + shape.row(i, i);
    for (int k = 0; k < nx_; ++k) ii[k] = diagonal_in != nullptr ? diagonal_in[k] : 0.0;
  }
}

// For a vector made by unpack, (c/sqrt(2) + c/sqrt(2))/sqrt(2) gives back c, and the B2 difference
// does the same. A part of the other symmetry cancels in the sum or difference.
void Basis::pack(Block b, std::span<const double> full, std::span<double> block) const {
  assert(static_cast<int>(block.size()) == dim(b) && static_cast<int>(full.size()) == full_dim());
  const ProductGridShape shape = full_grid();
  for (int i = 0; i < nr_; ++i) {
    for (int j = 0; j < i; ++j) {
      double* out = block.data() + pair_index(b, i, j) * nx_;
      const double* ij = full.data() + shape.row(i, j);
      const double* ji = full.data() + shape.row(j, i);
      if (b == Block::a1)
        for (int k = 0; k < nx_; ++k) out[k] = (ij[k] + ji[k]) * kInvSqrt2;
      else
        for (int k = 0; k < nx_; ++k) out[k] = (ij[k] - ji[k]) * kInvSqrt2;
    }
    // Diagonal rows carry no factor, since |iik> is a single grid function. For B2 they are
    // ignored.
    if (b == Block::a1) {
      double* out = block.data() + pair_index(b, i, i) * nx_;
      const double* ii = full.data() + shape.row(i, i);
      for (int k = 0; k < nx_; ++k) out[k] = ii[k];
    }
  }
}

}  // namespace wexla::rovib
