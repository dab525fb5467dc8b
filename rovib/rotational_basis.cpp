/*
 * Builds the tables that the Hamiltonian actions read: radial points and matrices, the 1/(2 m R^2)
 * factors and the capped potential at every grid point of every block. The constructor does this
 * from whatever grids it is handed; the free function first makes a molecule's default grids,
 * angular blocks and surface, then passes them on.
 */
#include "rovib/rotational_basis.h"

#include <cassert>
#include <cmath>
#include <string>
#include <utility>

#include "common/fatal.h"

namespace wexla::rovib {

RotationalBasis::RotationalBasis(const RadialGrid& r1, const RadialGrid& r2, const Masses& masses,
                                 AngularBlocks angular, const RadauPotential& potential, double ceiling)
    : nr1_(r1.size()), nr2_(r2.size()), masses_(masses), ceiling_(ceiling), angular_(std::move(angular)),
      r1_(r1.points), r2_(r2.points), t1_(r1.kinetic), t2_(r2.kinetic) {
  assert(nr1_ >= 1 && nr2_ >= 1);
  assert(t1_.size() == static_cast<std::size_t>(nr1_) * nr1_ && t2_.size() == static_cast<std::size_t>(nr2_) * nr2_);
  g1_.resize(nr1_);
  g2_.resize(nr2_);
  for (int i = 0; i < nr1_; ++i) g1_[i] = 1.0 / (2.0 * masses_.m1() * (r1_[i] * r1_[i]));
  for (int j = 0; j < nr2_; ++j) g2_[j] = 1.0 / (2.0 * masses_.m3() * (r2_[j] * r2_[j]));

  v_.resize(static_cast<std::size_t>(dim()));
  // Read from the member, because the parameter angular has already been moved from.
  const int n = angular_.n();
  for (int k = kmin(); k <= J(); ++k) {
    const auto x = angular_.x(k);
    for (int i = 0; i < nr1_; ++i)
      for (int j = 0; j < nr2_; ++j)
        for (int a = 0; a < n; ++a) {
          double value = potential(r1_[i], r2_[j], x[a]);
          // Tested before the cap, since a NaN compares false with the ceiling and would pass into
          // v_ unnoticed.
          if (std::isnan(value))
            io_error("potential", "not a number at R1 = " + std::to_string(r1_[i]) +
                                      ", R2 = " + std::to_string(r2_[j]) + " bohr, x = " + std::to_string(x[a]) +
                                      ": the radial range is unphysical");
          if (value > ceiling_) value = ceiling_;
          v_[index(k, i, j, a)] = value;
        }
  }
}

std::size_t RotationalBasis::storage_bytes() const {
  const std::size_t values = r1_.size() + r2_.size() + t1_.size() + t2_.size() + g1_.size() + g2_.size() + v_.size();
  return values * sizeof(double) + angular_.storage_bytes();
}

RotationalBasis rotational_basis(const Masses& masses, const RotationalParameters& parameters, int J, int p) {
  // These grids are local; the basis keeps its own copies of the points and kinetic matrices, so
  // it does not refer to them after the return.
  const RadauGrids grids = optimized_radau_grids(masses, parameters.r1, parameters.r2, parameters.ceiling);
  return RotationalBasis(grids.r1, grids.r2, masses, angular_blocks(J, p, parameters.n), radau_surface(masses),
                         parameters.ceiling);
}

}  // namespace wexla::rovib
