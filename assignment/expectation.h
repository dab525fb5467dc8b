#pragma once
// The geometry of a level: expectation values over |psi|^2 on the grid.
//
// In the discrete variable representation the square of a grid vector's
// value at a point is the probability of that point, and the expectation of a
// function of the coordinates is the sum of the function at the points times
// those probabilities. The geometry of each point (R1 = r_i, R2 = r_j,
// x = x_k) comes from the Radau-to-bond transform (potential/radau.h,
// radtobond, the molecule's masses): bond lengths r1, r2 and the cosine cb of
// the bond angle. Only the masses' ratios enter, but the unit they are given
// in (u or electron masses) changes the last bits. Per level:
//   R1     the Radau distance R1, bohr (equal to <R2> for either symmetry)
//   r_OH   (r1 + r2)/2, the mean of the two O-H bond lengths, bohr
//   theta  acos(cb), the H-O-H bond angle, degrees
//   r_HH   the H-H distance, bohr: sqrt(r1^2 + r2^2 - 2 r1 r2 cb), the same
//          as sqrt(R1^2 + R2^2 - 2 R1 R2 x), since both Radau vectors start
//          at the canonical point
// Each sum runs over the full grid in storage order (i, j, k ascending,
// k innermost) and is divided by the sum of the probabilities, so a vector
// need not be normalised. The acos is portable::acos: the same bits on every
// machine.
#include <span>
#include <vector>

#include "common/product_grid.h"
#include "potential/radau.h"

namespace wexla::assignment {

struct Geometry {
  double r1_bohr = 0;
  double r_oh_bohr = 0;
  double theta_deg = 0;
  double r_hh_bohr = 0;
};

// The geometry at every point of one grid, computed once (four values per
// point of the full grid, 32 bytes each), then the expectation values of
// any number of levels on it.
class GeometryGrid {
public:
  // Any grid R1 x R2 x x (points r1[i], r2[j], x[k], in the order of
  // common/product_grid.h) of a molecule of these masses (atom 1, centre,
  // atom 3); r_OH is the mean of the two bonds to the centre and r_HH the
  // distance between the end atoms.
  GeometryGrid(std::span<const double> r1, std::span<const double> r2, std::span<const double> x,
               const AtomMasses& masses);

  // `full`: a level's values on the grid (rovib::Basis::unpack of a block
  // vector), not all zero. Cost: 5 flops per point.
  Geometry expectation(std::span<const double> full) const;

  // The geometry of one grid point (i, j, k), 0-based.
  Geometry at(int i, int j, int k) const;

private:
  ProductGridShape shape_;
  std::vector<Geometry> points_;  // full-grid order
};

}  // namespace wexla::assignment
