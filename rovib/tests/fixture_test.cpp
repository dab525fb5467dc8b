// The spectrum of the J = 0 Hamiltonian on a small primitive grid (12 sine
// points in R1 and R2, 12 Gauss-Legendre points in x), against every
// eigenvalue of an independent calculation on the same grid, for a ceiling
// that caps much of the grid and one that caps almost nothing. The grid's
// definition is checked first (points, potential values, trace), so that a
// fault in the masses, the kinetic matrices or the potential mapping shows
// as such before any eigenvalue is compared.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "rovib/basis.h"
#include "rovib/block_hamiltonian.h"
#include "rovib/potential.h"
#include "rovib/radial_grid.h"
#include "rovib/tests/basis_support.h"

namespace wexla::rovib {
namespace {

constexpr int kN = 12;
constexpr double kA = 1.0;
constexpr double kB = 3.3999999999999999;

struct Level {
  double energy;
  Block block;
};

// Levels of one ceiling (column 0 or 1 of the file), ascending.
std::vector<Level> fixture_levels(int column) {
  std::ifstream in(std::string(ROVIB_TEST_DATA) + "/radau_sine_12x12x12.txt");
  EXPECT_TRUE(in.good()) << "fixture missing";
  std::vector<Level> levels;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    int index = 0;
    double e[2];
    std::string sym[2];
    fields >> index >> e[0] >> sym[0] >> e[1] >> sym[1];
    levels.push_back({e[column], sym[column] == "A1" ? Block::a1 : Block::b2});
  }
  std::stable_sort(levels.begin(), levels.end(), [](const Level& a, const Level& b) { return a.energy < b.energy; });
  return levels;
}

// What the independent calculation states about its grid, per ceiling.
struct Case {
  const char* name;
  int column;
  double ceiling;
  double trace;
  double v000, v554, v379;  // V at (i, j, k), 0-based
  int capped;               // points where the surface exceeds the ceiling
};
const Case kCases[] = {
    {"ceiling_0.18374", 0, 0.18374246655887108, 364.20497274714126, 0.18374246655887108, 0.042946332432203721,
     0.15309249050097432, 915},
    {"ceiling_1", 1, 1.0, 480.32730449981926, 0.79669889146171191, 0.042946332432203721, 0.15309249050097432, 15},
};

Basis fixture_basis(double ceiling) {
  complete_bdata();
  return test::water_sine_basis(kN, kA, kB, kN, ceiling);
}

double trace(const Basis& b) {
  const int nr = b.nr(), nx = b.nx();
  double sum = 0.0;
  for (int i = 0; i < nr; ++i)
    for (int j = 0; j < nr; ++j)
      for (int k = 0; k < nx; ++k)
        sum += b.t_r()[i * (nr + 1)] + b.t_r()[j * (nr + 1)] + (b.g()[i] + b.g()[j]) * b.t_x()[k * (nx + 1)] +
               b.v()[(i * nr + j) * nx + k];
  return sum;
}

TEST(Fixture, GridDefinitionMatches) {
  const double r_points[kN] = {1.1846153846153846, 1.3692307692307693, 1.5538461538461537, 1.7384615384615385,
                               1.9230769230769231, 2.1076923076923073, 2.2923076923076922, 2.476923076923077,
                               2.6615384615384614, 2.8461538461538463, 3.0307692307692307, 3.2153846153846151};
  const double x_points[kN] = {-0.98156063424671924, -0.9041172563704748,  -0.76990267419430469, -0.58731795428661748,
                               -0.36783149899818018, -0.12523340851146891, 0.12523340851146891,  0.36783149899818018,
                               0.58731795428661748,  0.76990267419430469,  0.9041172563704748,   0.98156063424671924};
  for (const Case& c : kCases) {
    const Basis b = fixture_basis(c.ceiling);
    for (int i = 0; i < kN; ++i) {
      EXPECT_NEAR(b.r()[i], r_points[i], 1e-15) << c.name << " R " << i;
      EXPECT_NEAR(b.x()[i], x_points[i], 2e-15) << c.name << " x " << i;
    }
    auto v = [&](int i, int j, int k) { return b.v()[(i * kN + j) * kN + k]; };
    EXPECT_NEAR(v(0, 0, 0), c.v000, 1e-14 * c.v000) << c.name;
    EXPECT_NEAR(v(5, 5, 4), c.v554, 1e-14 * c.v554) << c.name;
    EXPECT_NEAR(v(3, 7, 9), c.v379, 1e-14 * c.v379) << c.name;
    EXPECT_EQ(std::count(b.v().begin(), b.v().end(), c.ceiling), c.capped) << c.name;
    EXPECT_NEAR(trace(b), c.trace, 1e-12 * c.trace) << c.name;
  }
}

// Eigenvalues of one block, by dense diagonalisation of its operator.
std::vector<double> block_spectrum(const Basis& basis, Block block) {
  BlockHamiltonian h(basis, block);
  std::vector<double> a = test::dense_matrix(h);
  return test::eigenvalues(a, h.dim());
}

constexpr double kTolerance = 1e-12;  // hartree

TEST(Fixture, BlockSpectraMatchEveryLevelAndLabel) {
  for (const Case& c : kCases) {
    const Basis basis = fixture_basis(c.ceiling);
    const std::vector<Level> expected = fixture_levels(c.column);
    ASSERT_EQ(static_cast<int>(expected.size()), basis.full_dim()) << c.name;
    for (Block block : {Block::a1, Block::b2}) {
      const std::vector<double> found = block_spectrum(basis, block);
      std::vector<double> wanted;
      for (const Level& l : expected)
        if (l.block == block) wanted.push_back(l.energy);
      ASSERT_EQ(found.size(), wanted.size()) << c.name << " " << block_name(block);
      double worst = 0.0;
      for (std::size_t n = 0; n < found.size(); ++n) worst = std::max(worst, std::abs(found[n] - wanted[n]));
      EXPECT_LT(worst, kTolerance) << c.name << " " << block_name(block);
    }
  }
}

// The full-grid problem, assembled from the definition without the blocks, has
// exactly the union of the two block spectra (the exchange symmetry is exact),
// here with the low ceiling, which caps much of the grid. On 8 x 8 x 8 points of the same kind of grid (sine points
// in the same range, Gauss-Legendre in x): the 12 x 12 x 12 blocks are matched
// against the independent levels above, and the dense full-grid problem of a
// smaller grid shows a fault of the blocks as well as a larger one, at a
// fraction of the time.
TEST(Fixture, FullGridSpectrumIsTheUnionOfTheBlocks) {
  constexpr int kSmall = 8;
  for (const Case& c : {kCases[0]}) {
    complete_bdata();
    const Basis basis = test::water_sine_basis(kSmall, kA, kB, kSmall, c.ceiling);
    std::vector<double> full = test::dense_full_grid(basis);
    const std::vector<double> full_spectrum = test::eigenvalues(full, basis.full_dim());
    std::vector<double> blocks = block_spectrum(basis, Block::a1);
    const std::vector<double> b2 = block_spectrum(basis, Block::b2);
    EXPECT_EQ(blocks.size(), static_cast<std::size_t>(kSmall * kSmall * (kSmall + 1) / 2)) << c.name;
    EXPECT_EQ(b2.size(), static_cast<std::size_t>(kSmall * kSmall * (kSmall - 1) / 2)) << c.name;
    blocks.insert(blocks.end(), b2.begin(), b2.end());
    std::sort(blocks.begin(), blocks.end());
    ASSERT_EQ(full_spectrum.size(), blocks.size()) << c.name;
    double worst_union = 0.0;
    for (std::size_t n = 0; n < blocks.size(); ++n)
      worst_union = std::max(worst_union, std::abs(full_spectrum[n] - blocks[n]));
    EXPECT_LT(worst_union, kTolerance) << c.name;
  }
}

}  // namespace
}  // namespace wexla::rovib
