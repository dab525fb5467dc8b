// The exchange of the hydrogens on the vectors of a rotational block: against
// an independent calculation on the small grid of the level fixture (8 sine
// points in R1 and R2, 8 angular points per block; J = 0, 1, 2), which lists
// <P12> of each state below 7000 cm-1; the exchange character of the states of
// a basis closed under the exchange (32 angular points per block); and the
// operator's symmetry and its bits for any number of threads, also at J = 20.
#include "rovib/exchange.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dvr/tql.h"
#include "parallel/thread_team.h"
#include "rovib/tests/rotational_support.h"
#include "tests/support/jacobi.h"

namespace wexla::rovib {
namespace {

using test::same_bits;
using test::SineGrid;
using test::Values;

// The lowest m eigenvalues and eigenvectors of the operator's dense matrix:
// tql on a copy padded to an odd leading dimension (as test::eigenvalues
// does), then one Rayleigh-Ritz step in the span of the m vectors with the
// Jacobi reference solver. tql converges its vectors to about 1e-12 of the
// matrix norm, so two states 30 cm-1 apart mix by some 1e-9, and <P12>, a
// form that couples them strongly, moves by as much; the projection on their
// span, nearly diagonal, is solved to rounding and takes that mixing out.
struct Eigen {
  int n = 0;
  std::vector<double> values, vectors;  // column j belongs to values[j]
  std::span<const double> vector(int j) const {
    return std::span<const double>(vectors).subspan(static_cast<std::size_t>(n) * j, n);
  }
};
Eigen lowest(const RotationalHamiltonian& h, int m) {
  const int n = h.dim(), ld = n + 9 - n % 2;
  const std::vector<double> a = test::dense_matrix(h);
  std::vector<double> padded(static_cast<std::size_t>(ld) * n), d(n), work(n);
  for (int c = 0; c < n; ++c)
    std::copy_n(a.begin() + static_cast<std::ptrdiff_t>(c) * n, n,
                padded.begin() + static_cast<std::ptrdiff_t>(c) * ld);
  tql(ld, n, padded, d, work);
  auto z = [&](int row, int col) { return padded[static_cast<std::size_t>(col) * ld + row]; };
  std::vector<double> az(static_cast<std::size_t>(n) * m, 0.0), projected(static_cast<std::size_t>(m) * m, 0.0);
  for (int j = 0; j < m; ++j)
    for (int c = 0; c < n; ++c) {
      const double zc = z(c, j);
      for (int r = 0; r < n; ++r)
        az[static_cast<std::size_t>(j) * n + r] += a[static_cast<std::size_t>(c) * n + r] * zc;
    }
  for (int j = 0; j < m; ++j)
    for (int i = 0; i < m; ++i)
      for (int r = 0; r < n; ++r)
        projected[static_cast<std::size_t>(j) * m + i] += z(r, i) * az[static_cast<std::size_t>(j) * n + r];
  const testing::DenseEigen small = testing::jacobi_eigen(projected, m);
  Eigen e{n, small.values, std::vector<double>(static_cast<std::size_t>(n) * m, 0.0)};
  for (int j = 0; j < m; ++j)
    for (int i = 0; i < m; ++i) {
      const double y = small.vector(j)[i];
      for (int r = 0; r < n; ++r) e.vectors[static_cast<std::size_t>(j) * n + r] += z(r, i) * y;
    }
  return e;
}

// The fixture's grid: water, the same sine grid for R1 and R2, the ceiling
// 1 hartree.
RotationalBasis fixture_basis(int J, int p, int n) {
  return test::sine_basis(Masses::water(), SineGrid{8, 1.0, 3.4, 8, 1.0, 3.4, n}, J, p, 1.0);
}

struct Block {
  int J, kmin, p;
};
const Block kBlocks[] = {{0, 0, 0}, {1, 0, 1}, {1, 1, 0}, {2, 0, 0}, {2, 1, 1}};

// The kept states of one block: "#L J kmin parity index E E_rel <P12>".
struct Level {
  int index;
  double energy, exchange;
};
std::vector<Level> fixture_levels(const Block& b) {
  std::ifstream in(std::string(ROVIB_TEST_DATA) + "/rot_dipole_8x8x8_J0J2.txt");
  EXPECT_TRUE(in.good()) << "fixture rot_dipole_8x8x8_J0J2.txt missing";
  std::vector<Level> levels;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("#L ", 0) != 0) continue;
    std::istringstream f(line.substr(3));
    int J = 0, kmin = 0, parity = 0;
    Level l{};
    double relative = 0;
    f >> J >> kmin >> parity >> l.index >> l.energy >> relative >> l.exchange;
    if (J == b.J && kmin == b.kmin) levels.push_back(l);
  }
  return levels;
}

// Every kept state of the fixture: its energy (the state is the one listed)
// and its <P12>, within the fixture's tolerances (1e-11 hartree, 1e-9). The
// basis is not closed under the exchange: most states of (1, 0), (2, 0) and
// (2, 1) have |<P12>| well below 1, which tests the rotational part of the
// operator (the d^J weights, the phases of the Wang components) as well as
// the swap.
class ExchangeFixture : public ::testing::TestWithParam<Block> {};

TEST_P(ExchangeFixture, ExpectationOfEveryKeptState) {
  const Block b = GetParam();
  const std::vector<Level> levels = fixture_levels(b);
  ASSERT_EQ(levels.size(), 10u * (b.J - b.kmin + 1)) << "kept states of the block";  // 90 in all
  const RotationalBasis basis = fixture_basis(b.J, b.p, 8);
  ASSERT_EQ(basis.kmin(), b.kmin);
  const Eigen e = lowest(RotationalHamiltonian(basis), static_cast<int>(levels.size()) + 8);
  ExchangeOperator p12(basis);
  EXPECT_EQ(p12.quadrature_points(), (3 * b.J + 16) / 2);
  parallel::ThreadTeam team(2);
  for (const Level& l : levels) {
    EXPECT_NEAR(e.values[l.index - 1], l.energy, 1e-11) << "state " << l.index;
    const std::span<const double> v = e.vector(l.index - 1);
    EXPECT_NEAR(p12.form(v, v, team), l.exchange, 1e-9) << "state " << l.index;
  }
}

std::string block_name(const ::testing::TestParamInfo<Block>& param) {
  std::ostringstream name;
  name << "J" << param.param.J << "_kmin" << param.param.kmin;
  return name.str();
}

INSTANTIATE_TEST_SUITE_P(FiveBlocks, ExchangeFixture, ::testing::ValuesIn(kBlocks), block_name);

// A basis closed under the exchange for the low states: 32 angular points per
// block (a radial grid of 3 sine points, which the exchange, a swap on the
// grid, leaves exact). The lowest 10 states of each block of J = 1 .. 3 are
// +1 or -1 under the exchange to 1e-12 (measured: 4e-14), and P applied twice
// gives them back to 1e-8 (measured: 3.5e-9, the weight the truncation leaves
// outside), where with 8 points per block it is off by 0.1. Two of them of
// opposite exchange mixed half and half, as an iterative eigensolver may give
// a near-degenerate pair, have the exchange matrix of a reflection: symmetric,
// eigenvalues +1 and -1.
class ExchangeClosed : public ::testing::TestWithParam<int> {};

TEST_P(ExchangeClosed, LowStatesAreEigenvectorsOfTheExchange) {
  const int J = GetParam();
  parallel::ThreadTeam team(2);
  for (int p : {0, 1}) {
    SCOPED_TRACE("p " + std::to_string(p));
    const SineGrid grid{3, 1.0, 3.4, 3, 1.0, 3.4, 32};
    const RotationalBasis basis = test::sine_basis(Masses::water(), grid, J, p, 1.0);
    const Eigen e = lowest(RotationalHamiltonian(basis), 10);
    ExchangeOperator p12(basis);
    std::vector<double> once(p12.dim()), twice(p12.dim());
    std::vector<int> even, odd;
    for (int j = 0; j < 10; ++j) {
      const std::span<const double> v = e.vector(j);
      const double x = p12.form(v, v, team);
      EXPECT_NEAR(std::abs(x), 1.0, 1e-12) << "state " << j;
      (x > 0 ? even : odd).push_back(j);
      p12.apply(v, once, team);
      p12.apply(once, twice, team);
      double worst = 0.0;
      for (int i = 0; i < p12.dim(); ++i) worst = std::max(worst, std::abs(twice[i] - v[i]));
      EXPECT_LT(worst, 1e-8) << "state " << j;
    }
    ASSERT_FALSE(even.empty() || odd.empty());
    const double r = std::sqrt(0.5);
    std::vector<double> plus(p12.dim()), minus(p12.dim());
    for (int i = 0; i < p12.dim(); ++i) {
      plus[i] = r * (e.vector(even[0])[i] + e.vector(odd[0])[i]);
      minus[i] = r * (e.vector(even[0])[i] - e.vector(odd[0])[i]);
    }
    const std::span<const double> mixed[] = {plus, minus};
    std::vector<double> m(4);
    p12.matrix(mixed, m, team);
    // Off the diagonal of the states' basis P is first order in their error
    // (1e-12 here), its eigenvalues second order.
    EXPECT_NEAR(m[0], 0.0, 1e-10);
    EXPECT_NEAR(m[2], m[1], 1e-14);
    const double mean = 0.5 * (m[0] + m[3]), radius = std::sqrt(0.25 * (m[0] - m[3]) * (m[0] - m[3]) + m[1] * m[2]);
    EXPECT_NEAR(mean + radius, 1.0, 1e-12);
    EXPECT_NEAR(mean - radius, -1.0, 1e-12);
  }

  // 8 points per block: not closed.
  const RotationalBasis coarse = test::sine_basis(Masses::water(), SineGrid{3, 1.0, 3.4, 3, 1.0, 3.4, 8}, J, 1, 1.0);
  const Eigen e = lowest(RotationalHamiltonian(coarse), 10);
  ExchangeOperator p12(coarse);
  std::vector<double> once(p12.dim()), twice(p12.dim());
  double worst = 0.0;
  for (int j = 0; j < 10; ++j) {
    p12.apply(e.vector(j), once, team);
    p12.apply(once, twice, team);
    for (int i = 0; i < p12.dim(); ++i) worst = std::max(worst, std::abs(twice[i] - e.vector(j)[i]));
  }
  EXPECT_GT(worst, 0.01);
}

INSTANTIATE_TEST_SUITE_P(JOneToThree, ExchangeClosed, ::testing::Values(1, 2, 3));

// The operator's sums do not depend on the team: the same bits with and
// without one, for any number of threads; and it is symmetric, u . Pv = v . Pu,
// for any basis, here up to J = 20 on a tiny grid (both parities), and its
// dense matrix on a small one.
TEST(Exchange, SymmetricAndTheSameBitsForEveryThreadCount) {
  struct Shape {
    int nr, n, J, p;
  };
  for (const Shape s :
       {Shape{3, 5, 0, 0}, Shape{2, 7, 1, 1}, Shape{3, 6, 3, 0}, Shape{2, 4, 20, 0}, Shape{2, 5, 20, 1}}) {
    SCOPED_TRACE("J " + std::to_string(s.J) + " p " + std::to_string(s.p));
    const RotationalBasis basis =
        test::sine_basis(Masses::water(), SineGrid{s.nr, 1.1, 3.2, s.nr, 1.1, 3.2, s.n}, s.J, s.p, 0.5);
    ExchangeOperator p12(basis);
    Values values(77);
    const std::vector<double> u = values.vector(p12.dim()), v = values.vector(p12.dim());
    std::vector<double> alone(p12.dim()), pu(p12.dim());
    p12.apply(v, alone);
    for (int threads : {1, 2, 3, 5}) {
      parallel::ThreadTeam team(threads);
      std::vector<double> on_team(p12.dim());
      p12.apply(v, on_team, team);
      EXPECT_TRUE(same_bits(alone, on_team)) << threads << " threads";
    }
    p12.apply(u, pu);
    double u_pv = 0.0, v_pu = 0.0, size = 0.0;
    for (int i = 0; i < p12.dim(); ++i) {
      u_pv += u[i] * alone[i];
      v_pu += v[i] * pu[i];
      size += std::abs(u[i] * alone[i]);
    }
    EXPECT_NEAR(u_pv, v_pu, 1e-14 * size);
  }

  const RotationalBasis small = test::sine_basis(Masses::water(), SineGrid{2, 1.1, 3.2, 2, 1.1, 3.2, 6}, 2, 0, 0.5);
  ExchangeOperator p12(small);
  const int n = p12.dim();
  std::vector<double> matrix(static_cast<std::size_t>(n) * n), unit(n, 0.0);
  for (int c = 0; c < n; ++c) {
    unit[c] = 1.0;
    p12.apply(unit, std::span<double>(matrix).subspan(static_cast<std::size_t>(c) * n, n));
    unit[c] = 0.0;
  }
  double asymmetry = 0.0;
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c)
      asymmetry = std::max(asymmetry, std::abs(matrix[static_cast<std::size_t>(c) * n + r] -
                                               matrix[static_cast<std::size_t>(r) * n + c]));
  EXPECT_LT(asymmetry, 1e-15);
}

// The operator needs one radial grid for both distances: debug builds stop a
// basis with two.
// Only where asserts are compiled in (the sanitizer build): a Release build has no such test.
#ifndef NDEBUG
TEST(Exchange, DebugBuildsAssertOneRadialGrid) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const RotationalBasis two = test::sine_basis(Masses::water(), SineGrid{3, 1.0, 3.0, 3, 1.1, 3.0, 4}, 1, 1, 0.5);
  EXPECT_DEATH(ExchangeOperator{two}, "Assertion");
}
#endif

}  // namespace
}  // namespace wexla::rovib
