/*
 * Tabulates the molecular geometry at every grid point once, then averages it over a state using
 * the squared vector values as weights. The constructor, the point lookup and the average share
 * one index order, with the angle running fastest.
 */
#include "assignment/expectation.h"

#include <cassert>
#include <cmath>

#include "common/portable_math.h"
#include "potential/bdata.h"
#include "potential/radau.h"

namespace wexla::assignment {
namespace {

constexpr double kDegreesPerRadian = 57.295779513082320876;

}  // namespace

// Both distances use the same radial points. The masses are read from the global bdata at
// construction, so they must be set by then.
GeometryGrid::GeometryGrid(const rovib::Basis& basis)
    : GeometryGrid(basis.r(), basis.r(), basis.x(), AtomMasses{bdata.amh1, bdata.amo, bdata.amh2}) {}

GeometryGrid::GeometryGrid(std::span<const double> r1, std::span<const double> r2, std::span<const double> x,
                           const AtomMasses& masses)
    : n2_(static_cast<int>(r2.size())), nx_(static_cast<int>(x.size())), points_(r1.size() * r2.size() * x.size()) {
  const int n1 = static_cast<int>(r1.size());
  std::size_t at = 0;
  for (int i = 0; i < n1; ++i) {
    for (int j = 0; j < n2_; ++j) {
      for (int k = 0; k < nx_; ++k, ++at) {
        const BondCoords b = radtobond(r1[i], r2[j], x[k], masses);
        Geometry& g = points_[at];
        // This is the grid's own radial coordinate, not the bond length b.r1.
        g.r1_bohr = r1[i];
        g.r_oh_bohr = 0.5 * (b.r1 + b.r2);
        g.theta_deg = portable::acos(b.cb) * kDegreesPerRadian;
        // Law of cosines: bonds of 2 and 2 with cosine 0 give sqrt(8), about 2.83.
        g.r_hh_bohr = std::sqrt(b.r1 * b.r1 + b.r2 * b.r2 - 2.0 * (b.r1 * b.r2) * b.cb);
      }
    }
  }
}

Geometry GeometryGrid::at(int i, int j, int k) const {
  return points_[(static_cast<std::size_t>(i) * n2_ + j) * nx_ + k];
}

// Dividing by the total weight makes normalisation unnecessary: values 3 and 4 weigh 9/25 and
// 16/25. An all-zero vector would give 0/0.
Geometry GeometryGrid::expectation(std::span<const double> full) const {
  assert(full.size() == points_.size());
  double total = 0;
  Geometry m;
  for (std::size_t at = 0; at < points_.size(); ++at) {
    const double p = full[at] * full[at];
    const Geometry& g = points_[at];
    total = total + p;
    m.r1_bohr = m.r1_bohr + p * g.r1_bohr;
    m.r_oh_bohr = m.r_oh_bohr + p * g.r_oh_bohr;
    m.theta_deg = m.theta_deg + p * g.theta_deg;
    m.r_hh_bohr = m.r_hh_bohr + p * g.r_hh_bohr;
  }
  m.r1_bohr = m.r1_bohr / total;
  m.r_oh_bohr = m.r_oh_bohr / total;
  m.theta_deg = m.theta_deg / total;
  m.r_hh_bohr = m.r_hh_bohr / total;
  return m;
}

}  // namespace wexla::assignment
