// The marginal densities and cuts of a level on its grid: each sum over the
// points it names, the cut's angle reversed, the peak the first of equal ones.
#include "assignment/densities.h"

#include <gtest/gtest.h>

#include <vector>

namespace wexla::assignment {
namespace {

// A 3 x 3 x 4 grid whose value at (i, j, a) is 100 i + 10 j + a + 1: every
// point different, so a sum over the wrong points shows.
struct Grid {
  ProductGridShape shape{3, 3, 4};
  std::vector<double> values;
  Grid() : values(shape.size()) {
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        for (int a = 0; a < 4; ++a) values[shape.index(i, j, a)] = 100 * i + 10 * j + a + 1;
  }
  ProductGridView<const double> view() const { return {std::span<const double>(values), shape}; }
  double at(int i, int j, int a) const { return values[shape.index(i, j, a)]; }
};

TEST(Densities, MarginalsSumTheSquaresOverTheOtherCoordinates) {
  const Grid g;
  const AngularMarginal angular = angular_marginal(g.view());
  const std::vector<double> radial = radial_marginal(g.view());
  double total = 0;
  for (int a = 0; a < 4; ++a) {
    double want = 0;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) want += g.at(i, j, a) * g.at(i, j, a);
    EXPECT_EQ(angular.density[a], want) << a;
    total += want;
  }
  EXPECT_EQ(angular.total, total);
  EXPECT_EQ(angular.peak, 3);  // the values grow with a
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double want = 0;
      for (int a = 0; a < 4; ++a) want += g.at(i, j, a) * g.at(i, j, a);
      EXPECT_EQ(radial[static_cast<std::size_t>(i) * 3 + j], want) << i << " " << j;
    }
  const std::vector<double> slice = angular_slice(g.view(), 2);
  EXPECT_EQ(slice[1 * 3 + 2], g.at(1, 2, 2));

  // Equal densities at two points: the first is the peak.
  const std::vector<double> flat(36, 0.5);
  EXPECT_EQ(angular_marginal({std::span<const double>(flat), {3, 3, 4}}).peak, 0);
}

TEST(Densities, CutsRunAlongTheDiagonalOrBesideItWithTheAngleAscending) {
  const Grid g;
  for (const int offset : {0, 1}) {
    SCOPED_TRACE(offset);
    const Cut cut = diagonal_cut(g.view(), offset);
    ASSERT_EQ(cut.values.size(), static_cast<std::size_t>(3 - offset) * 4);
    double total = 0;
    for (int r = 0; r < 3 - offset; ++r)
      for (int b = 0; b < 4; ++b) {
        const double v = g.at(r + offset, r, 3 - b);
        EXPECT_EQ(cut.values[static_cast<std::size_t>(r) * 4 + b], v);
        EXPECT_EQ(cut.density[static_cast<std::size_t>(r) * 4 + b], v * v);
        total += v * v;
      }
    EXPECT_EQ(cut.total, total);
  }
}

}  // namespace
}  // namespace wexla::assignment
