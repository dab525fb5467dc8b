/*
 * Tabulates four geometry values for each point of a product grid in the constructor, then
 * averages that table over the squares of a vector's values, for as many vectors as are asked for.
 * Construction and at() find a point through the shape's index, while expectation walks the table
 * linearly, so the vector must be stored in that same order.
 */
#include "assignment/expectation.h"

#include <cassert>
#include <cmath>

#include "common/portable_math.h"
#include "potential/radau.h"

namespace wexla::assignment {
namespace {

constexpr double kDegreesPerRadian = 57.295779513082320876;

}  // namespace

GeometryGrid::GeometryGrid(std::span<const double> r1, std::span<const double> r2, std::span<const double> x,
                           const AtomMasses& masses)
    : shape_{static_cast<int>(r1.size()), static_cast<int>(r2.size()), static_cast<int>(x.size())},
      points_(shape_.size()) {
  for (int i = 0; i < shape_.n1; ++i) {
    for (int j = 0; j < shape_.n2; ++j) {
      for (int k = 0; k < shape_.nx; ++k) {
        const BondCoords b = radtobond(r1[i], r2[j], x[k], masses);
        Geometry& g = points_[shape_.index(i, j, k)];
        g.r1_bohr = r1[i];
        g.r_oh_bohr = 0.5 * (b.r1 + b.r2);
        g.theta_deg = portable::acos(b.cb) * kDegreesPerRadian;
        // Law of cosines on the two bonds: lengths 3 and 4 with b.cb = 0 give sqrt(9 + 16) = 5.
        g.r_hh_bohr = std::sqrt(b.r1 * b.r1 + b.r2 * b.r2 - 2.0 * (b.r1 * b.r2) * b.cb);
      }
    }
  }
}

Geometry GeometryGrid::at(int i, int j, int k) const { return points_[shape_.index(i, j, k)]; }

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
  // Dividing by total cancels the vector's norm: doubling every value of full multiplies the sums
  // and total alike by 4. A total of zero would give 0/0, a NaN.
  m.r1_bohr = m.r1_bohr / total;
  m.r_oh_bohr = m.r_oh_bohr / total;
  m.theta_deg = m.theta_deg / total;
  m.r_hh_bohr = m.r_hh_bohr / total;
  return m;
}

}  // namespace wexla::assignment
