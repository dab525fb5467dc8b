// The geometry of a level: each grid point's values against the Radau form of
// the same distances, and the weighting by |psi|^2.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "assignment/expectation.h"
#include "potential/bdata.h"
#include "potential/radau.h"
#include "rovib/basis.h"
#include "rovib/radial_grid.h"

namespace wexla::assignment {
namespace {

const AtomMasses kWater = rovib::Masses::water().amu();

// A sine grid around the equilibrium with a zero potential: the geometry
// depends on the points only.
rovib::Basis small_basis() {
  complete_bdata();
  const double mass = rovib::Masses::water().m1();
  return rovib::Basis(
      rovib::sine_radial_grid(7, 1.2, 2.6, mass), 6, [](double, double, double) { return 0.0; }, 1.0, mass);
}

// Water's geometry on the basis' grid, the masses in u.
GeometryGrid geometry(const rovib::Basis& b) { return GeometryGrid(b.r(), b.r(), b.x(), kWater); }

std::size_t index(const rovib::Basis& b, int i, int j, int k) { return b.full_grid().index(i, j, k); }

TEST(Geometry, EachPointAgreesWithTheDistancesOfItsRadauVectors) {
  const rovib::Basis b = small_basis();
  const GeometryGrid grid = geometry(b);
  const auto r = b.r();
  const auto x = b.x();
  for (const auto& [i, j, k] : std::vector<std::array<int, 3>>{{0, 0, 0}, {3, 3, 2}, {5, 1, 4}, {1, 5, 4}, {6, 2, 5}}) {
    SCOPED_TRACE(::testing::Message() << i << " " << j << " " << k);
    const Geometry g = grid.at(i, j, k);
    EXPECT_EQ(g.r1_bohr, r[i]);
    // Both Radau vectors start at the canonical point: the H-H distance is
    // that of their tips.
    const double hh = std::sqrt(r[i] * r[i] + r[j] * r[j] - 2.0 * r[i] * r[j] * x[k]);
    EXPECT_NEAR(g.r_hh_bohr, hh, 1e-12);
    // The bond angle closes the triangle of the two bonds and r_HH.
    const BondCoords bond = radtobond(r[i], r[j], x[k], kWater);
    EXPECT_NEAR(g.r_oh_bohr, 0.5 * (bond.r1 + bond.r2), 1e-15);
    const double c = (bond.r1 * bond.r1 + bond.r2 * bond.r2 - hh * hh) / (2.0 * bond.r1 * bond.r2);
    EXPECT_NEAR(g.theta_deg, std::acos(c) * 180.0 / std::numbers::pi, 1e-9);
    // Exchanging the hydrogens changes R1 only.
    const Geometry swapped = grid.at(j, i, k);
    EXPECT_NEAR(swapped.r_oh_bohr, g.r_oh_bohr, 1e-15);
    EXPECT_NEAR(swapped.theta_deg, g.theta_deg, 1e-12);
    EXPECT_NEAR(swapped.r_hh_bohr, g.r_hh_bohr, 1e-15);
  }
  // The bond angle at the Radau equilibrium is water's, not the Radau angle.
  const BondCoords e = radtobond(kRadauEquilibrium, kWater);
  EXPECT_NEAR(std::acos(e.cb) * 180.0 / std::numbers::pi, 104.5, 0.1);
}

TEST(Geometry, ExpectationsWeighThePointsByTheSquaredValues) {
  const rovib::Basis b = small_basis();
  const GeometryGrid grid = geometry(b);
  std::vector<double> full(static_cast<std::size_t>(b.full_dim()), 0.0);
  // A quarter of the probability at one point, three quarters at another; a
  // negative value weighs as its square; the scale of the vector does not
  // matter.
  const Geometry p = grid.at(1, 4, 0), q = grid.at(5, 2, 3);
  for (const double scale : {1.0, 3.0}) {
    SCOPED_TRACE(scale);
    full[index(b, 1, 4, 0)] = -0.5 * scale;
    full[index(b, 5, 2, 3)] = std::sqrt(0.75) * scale;
    const Geometry m = grid.expectation(full);
    EXPECT_NEAR(m.r1_bohr, 0.25 * p.r1_bohr + 0.75 * q.r1_bohr, 1e-14);
    EXPECT_NEAR(m.r_oh_bohr, 0.25 * p.r_oh_bohr + 0.75 * q.r_oh_bohr, 1e-14);
    EXPECT_NEAR(m.theta_deg, 0.25 * p.theta_deg + 0.75 * q.theta_deg, 1e-12);
    EXPECT_NEAR(m.r_hh_bohr, 0.25 * p.r_hh_bohr + 0.75 * q.r_hh_bohr, 1e-14);
  }
  // A symmetric or antisymmetric pair of mirror points: <R1> is the mean of
  // both distances, the rest is that of either point.
  std::fill(full.begin(), full.end(), 0.0);
  full[index(b, 5, 2, 3)] = std::sqrt(0.5);
  full[index(b, 2, 5, 3)] = -std::sqrt(0.5);
  const Geometry m = grid.expectation(full);
  EXPECT_NEAR(m.r1_bohr, 0.5 * (b.r()[5] + b.r()[2]), 1e-14);
  EXPECT_NEAR(m.theta_deg, q.theta_deg, 1e-12);
  EXPECT_NEAR(m.r_hh_bohr, q.r_hh_bohr, 1e-14);
}

}  // namespace
}  // namespace wexla::assignment
