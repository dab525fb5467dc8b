#include "rovib/rotational_hamiltonian.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "angular/angheg.h"
#include "angular/block_arrays.h"
#include "parallel/thread_team.h"
#include "rovib/tests/rotational_support.h"

namespace wexla::rovib {
namespace {

using test::same_bits;
using test::SineGrid;
using test::Values;

// Shapes of the fast path: R1 and R2 of different sizes (partial register
// blocks in both), angular counts below, at and above a vector and a register
// chunk, one block (J = 0), two, three, eight (J = 7) and many (J = 20, 50),
// both parities.
struct Shape {
  const char* name;
  // Radial points, angular points per block, total J and parity. Blocks run from kmin to J, with
  // kmin = 0 when J + p is even and 1 otherwise: J = 7 gives eight blocks for p = 1 and seven for
  // p = 0.
  int nr1, nr2, n, J, p;
};
const Shape kShapes[] = {
    {"J0_one_block", 3, 4, 5, 0, 0},
    {"J1_two_blocks", 4, 3, 9, 1, 1},
    {"J1_odd_one_block", 5, 2, 3, 1, 0},
    {"J2_whole_vectors", 3, 5, 16, 2, 0},
    {"J2_odd", 7, 6, 11, 2, 1},
    {"J3_wide_angular", 2, 3, 41, 3, 1},
    {"J7_eight_blocks", 3, 2, 7, 7, 1},
    {"J7_odd_seven_blocks", 2, 3, 10, 7, 0},
    {"J20_twenty_one_blocks", 2, 3, 6, 20, 0},
    {"J20_odd_twenty_blocks", 3, 2, 9, 20, 1},
    {"J50_fifty_one_blocks", 2, 2, 5, 50, 0},
    {"radial_over_register_block", 13, 9, 4, 1, 1},
};

RotationalBasis shape_basis(const Shape& s, double ceiling = 0.1) {
  return test::sine_basis(test::hdo(), SineGrid{s.nr1, 1.0, 3.2, s.nr2, 1.1, 3.5, s.n}, s.J, s.p, ceiling);
}

TEST(RotationalHamiltonian, FastEqualsPlainLoopsBitForBitForEveryThreadCount) {
  for (const Shape& s : kShapes) {
    const RotationalBasis basis = shape_basis(s);
    RotationalHamiltonian h(basis);
    // One operator serves every team size in turn, so work grids used by a smaller team meet a
    // larger one.
    for (int threads : {1, 2, 3, 7}) {
      parallel::ThreadTeam team(threads);
      for (const std::vector<double>& in : test::action_inputs(h.dim(), 4321)) {
        std::vector<double> fast(h.dim()), plain(h.dim()), again(h.dim());
        h.apply(in, fast, team);
        h.apply_plain(in, plain);
        EXPECT_TRUE(same_bits(fast, plain)) << s.name << " threads " << threads;
        // Repeated calls reuse the work grids: nothing carried over.
        h.apply(in, again, team);
        EXPECT_TRUE(same_bits(fast, again)) << s.name << " threads " << threads;
      }
    }
  }
}

// The matrix of the operator against one assembled element by element from
// angheg's arrays and the radial pieces, independent of the operator's layout
// and sums; and u.Hv = v.Hu.
TEST(RotationalHamiltonian, EqualsTheMatrixOfAnghegsPiecesAndIsSymmetric) {
  const Shape shapes[] = {{"J2_even", 3, 2, 4, 2, 0}, {"J3_odd", 2, 3, 3, 3, 1}, {"J1_even", 2, 2, 5, 1, 1}};
  for (const Shape& s : shapes) {
    const RotationalBasis basis = shape_basis(s, 0.3);
    const RotationalHamiltonian h(basis);
    const int n = s.n, N = h.dim(), kmin = basis.kmin(), J = s.J;
    std::vector<double> xk(8 * n), tk(kBlockMatricesSize), cp(kBlockMatricesSize), cm(kBlockMatricesSize);
    const BlockPoints xv(xk);
    const BlockMatrices tv(tk), cpv(cp), cmv(cm);
    angheg(xv, tv, cpv, cmv, J, s.p, n);

    std::vector<double> expected(static_cast<std::size_t>(N) * N, 0.0);
    auto element = [&](std::size_t row, std::size_t col) -> double& { return expected[col * N + row]; };
    const auto t1 = basis.t1(), t2 = basis.t2(), g1 = basis.g1(), g2 = basis.g2();
    for (int k = kmin; k <= J; ++k)
      for (int i = 0; i < s.nr1; ++i)
        for (int j = 0; j < s.nr2; ++j)
          for (int a = 0; a < n; ++a) {
            const std::size_t row = basis.index(k, i, j, a);
            // Terms are added, not assigned, because they meet on the diagonal: ip = i, jp = j and
            // ap = a all address element(row, row).
            for (int ip = 0; ip < s.nr1; ++ip) element(row, basis.index(k, ip, j, a)) += t1[i + s.nr1 * ip];
            for (int jp = 0; jp < s.nr2; ++jp) element(row, basis.index(k, i, jp, a)) += t2[j + s.nr2 * jp];
            // The angheg matrices count points from 1, the basis index from 0.
            for (int ap = 0; ap < n; ++ap)
              element(row, basis.index(k, i, j, ap)) += (g1[i] + g2[j]) * tv(k, a + 1, ap + 1);
            // The centrifugal factor may turn negative: for J = 2 it is 6, 4 and -2 at k = 0, 1
            // and 2.
            element(row, row) += g2[j] * (J * (J + 1) - 2 * k * k) + basis.v(k)[(i * s.nr2 + j) * n + a];
            for (int ap = 0; ap < n; ++ap) {
              // The first index of cpv and cmv is the block of the column, not of the row. The end
              // blocks kmin and J each lack one neighbour, hence the two guards.
              if (k > kmin) element(row, basis.index(k - 1, i, j, ap)) -= g2[j] * cpv(k - 1, a + 1, ap + 1);
              if (k < J) element(row, basis.index(k + 1, i, j, ap)) -= g2[j] * cmv(k + 1, a + 1, ap + 1);
            }
          }
    const std::vector<double> found = test::dense_matrix(h);
    double scale = 0.0, worst = 0.0, asymmetry = 0.0;
    for (std::size_t e = 0; e < found.size(); ++e) scale = std::max(scale, std::abs(expected[e]));
    for (int row = 0; row < N; ++row)
      for (int col = 0; col < N; ++col) {
        const std::size_t e = static_cast<std::size_t>(col) * N + row;
        worst = std::max(worst, std::abs(found[e] - expected[e]));
        asymmetry = std::max(asymmetry, std::abs(found[e] - found[static_cast<std::size_t>(row) * N + col]));
      }
    // The bound is relative to the largest element, about two rounding units of it, so small
    // elements are not held to their own relative precision.
    EXPECT_LT(worst, 4e-16 * scale) << s.name;
    EXPECT_LT(asymmetry, 1e-15 * scale) << s.name;

    Values values(9);
    const std::vector<double> u = values.vector(N), v = values.vector(N);
    std::vector<double> hu(N), hv(N);
    parallel::ThreadTeam team(2);
    // The matrix above came from apply_plain; this pair tests symmetry through the threaded apply
    // as well.
    RotationalHamiltonian fast(basis);
    fast.apply(u, hu, team);
    fast.apply(v, hv, team);
    double u_hv = 0.0, v_hu = 0.0, size = 0.0;
    for (int p = 0; p < N; ++p) {
      u_hv += u[p] * hv[p];
      v_hu += v[p] * hu[p];
      // The tolerance follows the sum of magnitudes, since the terms of u.Hv can cancel and leave
      // a sum far smaller than its rounding error allows for.
      size += std::abs(u[p] * hv[p]);
    }
    EXPECT_NEAR(u_hv, v_hu, 1e-14 * size) << s.name;
  }
}

// Past angheg's blocks: the dense matrix of a J = 20 and a J = 50 block is
// symmetric to rounding (the couplings down(k + 1) and up(k) agree), its
// diagonal is that of the pieces, and u.Hv = v.Hu for the fast action.
TEST(RotationalHamiltonian, HighJBlocksAreSymmetric) {
  const Shape shapes[] = {{"J20_even", 2, 2, 4, 20, 0}, {"J20_odd", 2, 2, 4, 20, 1}, {"J50_even", 1, 2, 3, 50, 0}};
  for (const Shape& s : shapes) {
    const RotationalBasis basis = shape_basis(s, 0.3);
    RotationalHamiltonian h(basis);
    const int N = h.dim();
    const std::vector<double> found = test::dense_matrix(h);
    double scale = 0.0, asymmetry = 0.0, diagonal = 0.0;
    for (int row = 0; row < N; ++row)
      for (int col = 0; col < N; ++col) {
        const std::size_t e = static_cast<std::size_t>(col) * N + row;
        scale = std::max(scale, std::abs(found[e]));
        asymmetry = std::max(asymmetry, std::abs(found[e] - found[static_cast<std::size_t>(row) * N + col]));
      }
    for (int k = basis.kmin(); k <= s.J; ++k)
      for (int i = 0; i < s.nr1; ++i)
        for (int j = 0; j < s.nr2; ++j)
          for (int a = 0; a < s.n; ++a) {
            const std::size_t p = basis.index(k, i, j, a);
            const double expected = basis.t1()[i * (s.nr1 + 1)] + basis.t2()[j * (s.nr2 + 1)] +
                                    (basis.g1()[i] + basis.g2()[j]) * basis.angular().t(k)[a * (s.n + 1)] +
                                    basis.g2()[j] * (s.J * (s.J + 1) - 2 * k * k) +
                                    basis.v(k)[(i * s.nr2 + j) * s.n + a];
            diagonal = std::max(diagonal, std::abs(found[p * N + p] - expected));
          }
    EXPECT_LT(asymmetry, 1e-15 * scale) << s.name;
    EXPECT_LT(diagonal, 4e-16 * scale) << s.name;

    Values values(13);
    const std::vector<double> u = values.vector(N), v = values.vector(N);
    std::vector<double> hu(N), hv(N);
    parallel::ThreadTeam team(3);
    h.apply(u, hu, team);
    h.apply(v, hv, team);
    double u_hv = 0.0, v_hu = 0.0, size = 0.0;
    for (int p = 0; p < N; ++p) {
      u_hv += u[p] * hv[p];
      v_hu += v[p] * hu[p];
      size += std::abs(u[p] * hv[p]);
    }
    EXPECT_NEAR(u_hv, v_hu, 1e-14 * size) << s.name;
  }
}

// The default grid of water at J = 20 and 50 (26 x 26 radial points, 30
// angular points per block): the basis and operator hold what the estimate
// says, and the fast action on the team equals the plain loops bit for bit.
TEST(RotationalHamiltonian, DefaultGridAtHighJ) {
  complete_bdata();
  parallel::ThreadTeam team(4);
  for (const auto& [J, p] : {std::pair{20, 1}, std::pair{50, 0}}) {
    const RotationalParameters parameters{};
    const RotationalBasis basis = rotational_basis(Masses::water(), parameters, J, p);
    ASSERT_EQ(basis.blocks(), J + 1 - (J + p) % 2);
    ASSERT_EQ(basis.dim(), basis.blocks() * 26 * 26 * 30);
    RotationalHamiltonian h(basis);
    EXPECT_EQ(rotational_storage_bytes(26, 26, 30, J, p), basis.storage_bytes() + h.storage_bytes()) << J;
    const std::vector<double> in = Values(J).vector(h.dim());
    std::vector<double> fast(h.dim()), plain(h.dim());
    h.apply(in, fast, team);
    h.apply_plain(in, plain);
    EXPECT_TRUE(same_bits(fast, plain)) << J;
  }
}

// The storage estimate for the program's memory budget is what a basis and its
// operator hold.
TEST(RotationalHamiltonian, StorageEstimateIsWhatTheyHold) {
  for (const Shape& s : kShapes) {
    const RotationalBasis basis = shape_basis(s);
    const RotationalHamiltonian h(basis);
    // Equality is exact, so an array added to what either class counts must enter the estimate
    // too.
    EXPECT_EQ(rotational_storage_bytes(s.nr1, s.nr2, s.n, s.J, s.p), basis.storage_bytes() + h.storage_bytes())
        << s.name;
  }
}

}  // namespace
}  // namespace wexla::rovib
