// The Chebyshev filter of a block operator and the solve of the rotational
// blocks on it, against the dense diagonalisation of the blocks of a small
// grid.
#include "rovib/filtered_solver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "parallel/thread_team.h"
#include "rovib/chebyshev_filter.h"
#include "rovib/rotational_hamiltonian.h"
#include "rovib/tests/rotational_support.h"
#include "tests/support/jacobi.h"

namespace wexla::rovib {
namespace {

using test::same_bits;
using test::SineGrid;

// Water on 4 x 4 radial points and 9 angular points per block: J = 2 with
// k = 0 .. 2 and k = 1 .. 2.
const RotationalBasis& grid_basis(int p) {
  // Function-local statics: both bases are built on the first call, whichever p is asked for, and
  // the returned references stay valid for the rest of the run.
  static const RotationalBasis even =
      test::sine_basis(Masses::water(), SineGrid{4, 1.0, 3.2, 4, 1.0, 3.2, 9}, 2, 0, 0.3);
  static const RotationalBasis odd =
      test::sine_basis(Masses::water(), SineGrid{4, 1.0, 3.2, 4, 1.0, 3.2, 9}, 2, 1, 0.3);
  return p == 0 ? even : odd;
}

const testing::DenseEigen& dense(int p) {
  static testing::DenseEigen cache[2];
  // An entry with n == 0 has not been computed yet, so each block is diagonalised once and shared
  // by the tests below.
  if (cache[p].n == 0)
    cache[p] = testing::jacobi_eigen(test::dense_matrix(RotationalHamiltonian(grid_basis(p))), grid_basis(p).dim());
  return cache[p];
}

TEST(ChebyshevFilter, ActsOnEveryEigenvectorAsItsPolynomialOnTheEigenvalue) {
  const RotationalBasis& basis = grid_basis(0);
  RotationalHamiltonian h(basis);
  const testing::DenseEigen& e = dense(0);
  // Ten eigenvalues lie below a. From a up to b the filter stays within [-1, 1], which holds for
  // the whole upper spectrum only if b is at or above the largest eigenvalue.
  const double a = e.values[10], b = rotational_spectrum_top(basis);
  EXPECT_GE(b, e.values.back());
  for (const int degree : {1, 2, 7, 8}) {
    ChebyshevFilter q(h, degree, a, b);
    // The sign is chosen so that the value at a is -1 for odd and even degrees alike; at b it is
    // then -1 for degrees 2 and 8 and +1 for 1 and 7.
    EXPECT_NEAR(q.value(a), -1.0, 1e-12);
    EXPECT_NEAR(q.value(b), degree % 2 == 0 ? -1.0 : 1.0, 1e-12);
    const double step = 1e-7 * (b - a);
    // A central difference across a, with a step scaled to the interval. The tolerance is a
    // multiple of the slope, so a negative slope would fail too.
    EXPECT_NEAR((q.value(a + step) - q.value(a - step)) / (2 * step), q.slope_at_a(), 1e-5 * q.slope_at_a());
    for (int i = 0; i < e.n; ++i) {
      const double value = q.value(e.values[i]);
      if (e.values[i] >= a) {
        EXPECT_LE(std::abs(value), 1.0 + 1e-12);
      } else if (i > 0) {
        // Below a the value falls ever further under -1 as the eigenvalue decreases, so the order
        // of the levels is kept and the lowest state stays the lowest.
        EXPECT_GE(value, q.value(e.values[i - 1])) << "degree " << degree;
      }
    }
    // Eigenvectors at the bottom, at a, in the damped middle and at the top.
    for (const int i : {0, 5, 10, e.n / 2, e.n - 1}) {
      const std::span<const double> u = e.vector(i);
      std::vector<double> out(u.size());
      parallel::ThreadTeam team(1);
      q.apply(u, out, team);
      const double value = q.value(e.values[i]);
      double worst = 0.0;
      // On an eigenvector the filter must reduce to multiplication by q.value of its eigenvalue.
      // The tolerance grows with that factor, which can be far above 1 in size below a.
      for (std::size_t x = 0; x < u.size(); ++x) worst = std::max(worst, std::abs(out[x] - value * u[x]));
      EXPECT_LT(worst, 1e-9 * std::max(1.0, std::abs(value))) << "degree " << degree << " eigenvector " << i;
      for (const int threads : {2, 5}) {
        parallel::ThreadTeam other(threads);
        std::vector<double> again(u.size());
        q.apply(u, again, other);
        EXPECT_TRUE(same_bits(again, out)) << "degree " << degree << " threads " << threads;
      }
    }
  }
}

// Both parity blocks in one solve, up to 0.03 hartree above the lowest level;
// a bound_max below every bound polishes every level.
FilteredSpectrum solve(int threads, double bound_max = FilteredSettings{}.bound_max) {
  // Position in this array is what Level::block reports: 0 for the even block, 1 for the odd one,
  // which check_against_dense relies on.
  RotationalHamiltonian even(grid_basis(0)), odd(grid_basis(1));
  const lanczos::Block blocks[] = {{&even, 2, false}, {&odd, 3, false}};
  const double reference = dense(0).values.front();
  // One top serves both blocks, so it has to cover the larger spectrum; beyond the interval's end
  // a Chebyshev polynomial grows again and would amplify the highest states.
  const double top = std::max(rotational_spectrum_top(grid_basis(0)), rotational_spectrum_top(grid_basis(1)));
  FilteredSettings settings;
  settings.solver.threads = threads;
  settings.bound_max = bound_max;
  return solve_filtered(blocks, reference, reference + 0.03, top, settings);
}

void check_against_dense(const FilteredSpectrum& f, double bound_max) {
  EXPECT_TRUE(f.converged());
  if (bound_max < 1e-14) {
    EXPECT_GT(f.polished, 0);
  }
  for (const int p : {0, 1}) {
    const testing::DenseEigen& e = dense(p);
    std::vector<const lanczos::Level*> mine;
    for (const lanczos::Level& l : f.levels)
      if (l.block == p) mine.push_back(&l);
    // Counts the dense eigenvalues up to and including the limit. Equal sizes then rule out both
    // missed levels and surplus copies.
    const auto below =
        static_cast<std::size_t>(std::upper_bound(e.values.begin(), e.values.end(), f.limit) - e.values.begin());
    ASSERT_GE(below, 5u);
    ASSERT_EQ(mine.size(), below) << "p " << p;
    for (std::size_t l = 0; l < mine.size(); ++l) {
      EXPECT_NEAR(mine[l]->energy, e.values[l], 1e-10) << "p " << p << " level " << l;
      // The reported bound must cover the true error; 1e-13 allows for rounding in the dense
      // reference itself.
      EXPECT_LE(std::abs(mine[l]->energy - e.values[l]), mine[l]->bound + 1e-13) << "p " << p << " level " << l;
      // The floor of 1e-12 keeps the demand reachable: with bound_max = 1e-15 a bound may be up to
      // 1e-11.
      EXPECT_LE(mine[l]->bound, std::max(bound_max, 1e-12) * 10) << "p " << p << " level " << l;
      // Overlaps are taken within one block only, as the two blocks have vectors of different
      // length (432 and 288).
      for (std::size_t m = 0; m <= l; ++m) {
        double s = 0.0;
        for (std::size_t x = 0; x < mine[l]->vector.size(); ++x) s += mine[l]->vector[x] * mine[m]->vector[x];
        EXPECT_NEAR(s, l == m ? 1.0 : 0.0, 1e-9) << "p " << p << " levels " << l << ", " << m;
      }
    }
  }
  // Levels of both blocks come merged in ascending energy, which also makes the pairing by index
  // above valid.
  for (std::size_t l = 1; l < f.levels.size(); ++l) EXPECT_LE(f.levels[l - 1].energy, f.levels[l].energy);
}

TEST(FilteredSolver, FindsEveryLevelOfTheBlocksWithHonestBoundsAndOrthonormalVectors) {
  for (const double bound_max : {FilteredSettings{}.bound_max, 1e-15}) {
    const FilteredSpectrum f = solve(2, bound_max);
    check_against_dense(f, bound_max);
  }
}

TEST(FilteredSolver, SameBitsForEveryThreadCount) {
  const FilteredSpectrum one = solve(1);
  for (const int threads : {2, 5}) {
    const FilteredSpectrum other = solve(threads);
    ASSERT_EQ(other.levels.size(), one.levels.size());
    for (std::size_t l = 0; l < one.levels.size(); ++l) {
      const lanczos::Level &a = one.levels[l], &b = other.levels[l];
      EXPECT_EQ(a.block, b.block);
      // A span of one value lets same_bits compare the scalars exactly, without a tolerance.
      EXPECT_TRUE(same_bits(std::span<const double>(&a.energy, 1), std::span<const double>(&b.energy, 1)));
      EXPECT_TRUE(same_bits(std::span<const double>(&a.bound, 1), std::span<const double>(&b.bound, 1)));
      EXPECT_TRUE(same_bits(a.vector, b.vector)) << "level " << l << " threads " << threads;
    }
  }
}

}  // namespace
}  // namespace wexla::rovib
