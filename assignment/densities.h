#pragma once
// Where a level's density lies on the grid: its |psi|^2 summed over some of
// the coordinates (a marginal density) or taken along a cut, what a picture
// of the wavefunction shows. In the discrete variable representation the
// square of a vector's value at a grid point is the probability of that point
// (rovib/basis.h), so a marginal density is a plain sum of squares.
//
// `psi` holds a level's values on one product grid R1 x R2 x x (n1 x n2 x nx,
// common/product_grid.h): a block vector of the symmetric basis unpacked, or
// a vector of the full-grid J = 0 block.
//   angular_marginal  at each angular point a the sum of psi(i, j, a)^2 over
//                     i (outer) and j (inner), ascending; the whole
//                     probability, the sum of these over a ascending; the
//                     point holding most of it (the first of equal ones)
//   radial_marginal   at each (i, j), at [i n2 + j], the sum of
//                     psi(i, j, a)^2 over a ascending
//   angular_slice     psi(i, j, a) at one angular point a, at [i n2 + j]
//   diagonal_cut      the values along R2 = R1 `offset` grid points lower:
//                     psi(i, i - offset, nx - 1 - b) for i = offset .. n1 - 1
//                     and b = 0 .. nx - 1 (the angle ascending, x descending),
//                     at [(i - offset) nx + b]; their squares there, and the
//                     sum of the squares (i outer, b inner). Offset 0 is the
//                     symmetric stretch R1 = R2, on which an antisymmetric
//                     (B2) level vanishes; offset 1 runs beside it.
// Cost: one pass over the grid each; the results are allocated here.
#include <vector>

#include "common/product_grid.h"

namespace wexla::assignment {

struct AngularMarginal {
  std::vector<double> density;  // nx values
  double total = 0;
  int peak = 0;
};
AngularMarginal angular_marginal(ProductGridView<const double> psi);

std::vector<double> radial_marginal(ProductGridView<const double> psi);

std::vector<double> angular_slice(ProductGridView<const double> psi, int a);

struct Cut {
  std::vector<double> values;   // (n1 - offset) x nx
  std::vector<double> density;  // their squares
  double total = 0;
};
// Precondition: 0 <= offset < n1 <= n2 + offset.
Cut diagonal_cut(ProductGridView<const double> psi, int offset);

}  // namespace wexla::assignment
