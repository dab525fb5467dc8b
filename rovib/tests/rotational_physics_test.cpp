// Physics of the rotational blocks on small grids: J = 0 through the rotational
// path is the union of the symmetric path's A1 and B2 blocks; the two parity
// blocks of one J together are the full k = -J .. J problem, built here without
// the Wang combination; and with a stiff potential around the equilibrium the
// rotational levels approach those of the rigid asymmetric top of the
// equilibrium structure.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "angular/gsleg.h"
#include "potential/radau.h"
#include "rovib/basis.h"
#include "rovib/block_hamiltonian.h"
#include "rovib/tests/rotational_support.h"
#include "tests/support/jacobi.h"

namespace wexla::rovib {
namespace {

using test::SineGrid;

double worst_difference(const std::vector<double>& a, const std::vector<double>& b) {
  EXPECT_EQ(a.size(), b.size());
  double worst = 0.0;
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) worst = std::max(worst, std::abs(a[i] - b[i]));
  return worst;
}

// Water on one sine grid for both distances: J = 0, p even is the J = 0 problem
// on the full grid, whose spectrum is that of the A1 and B2 blocks together.
TEST(RotationalPhysics, JZeroIsTheUnionOfTheSymmetryBlocks) {
  constexpr int kNr = 6, kNx = 7;
  constexpr double kCeiling = 0.3;
  const Masses water = Masses::water();
  const RotationalBasis rotational =
      test::sine_basis(water, SineGrid{kNr, 1.0, 3.2, kNr, 1.0, 3.2, kNx}, 0, 0, kCeiling);
  ASSERT_EQ(rotational.blocks(), 1);
  const std::vector<double> full = test::spectrum(RotationalHamiltonian(rotational));

  const Basis basis = test::water_sine_basis(kNr, 1.0, 3.2, kNx, kCeiling);
  std::vector<double> blocks;
  for (Block block : {Block::a1, Block::b2}) {
    BlockHamiltonian h(basis, block);
    const std::vector<double> e = test::eigenvalues(test::dense_matrix(h), h.dim());
    blocks.insert(blocks.end(), e.begin(), e.end());
  }
  std::sort(blocks.begin(), blocks.end());
  EXPECT_LT(worst_difference(full, blocks), 1e-12);
}

// The full problem of one J: blocks k = -J .. J, each the product grid with
// the order-|k| point basis of gsleg (the coefficients u on Pbar_l^|k|, used
// for both signs of k), within block k
//   T1 + T2 + (g1 + g2) t_|k| + g2 [J(J+1) - 2k^2] + V(x_|k|),
// and between k + 1 and k the coupling -g2 C_J(k) sum_l C_l(k) u_|k+1|(l) u_|k|(l)
// over the degrees both bases hold, C_j(k) = sqrt(j(j+1) - k(k+1)): no Wang
// combination and no sqrt 2. Column-major, dim (2J+1) nr1 nr2 n.
std::vector<double> full_k_problem(const RotationalBasis& like, int J, const RadauPotential& potential) {
  const int nr1 = like.nr1(), nr2 = like.nr2(), n = like.n(), nk = 2 * J + 1;
  const int per_block = nr1 * nr2 * n, dim = nk * per_block;
  struct Order {
    std::vector<double> x, t, u;
  };
  std::vector<Order> orders(J + 1);
  for (int m = 0; m <= J; ++m) {
    Order& o = orders[m];
    o.x.resize(n);
    o.t.resize(n * n);
    o.u.resize(n * n);
    int count = n;
    gsleg(n, count, o.x, o.t, m, o.u);
  }
  auto at = [&](int k, int i, int j, int a) { return (((k + J) * nr1 + i) * nr2 + j) * n + a; };
  std::vector<double> h(static_cast<std::size_t>(dim) * dim, 0.0);
  auto element = [&](int row, int col) -> double& { return h[static_cast<std::size_t>(col) * dim + row]; };
  const auto t1 = like.t1(), t2 = like.t2(), g1 = like.g1(), g2 = like.g2();
  const double jj = J * (J + 1.0);
  for (int k = -J; k <= J; ++k) {
    const Order& o = orders[std::abs(k)];
    for (int i = 0; i < nr1; ++i)
      for (int j = 0; j < nr2; ++j)
        for (int a = 0; a < n; ++a) {
          const int row = at(k, i, j, a);
          for (int ip = 0; ip < nr1; ++ip) element(row, at(k, ip, j, a)) += t1[i + nr1 * ip];
          for (int jp = 0; jp < nr2; ++jp) element(row, at(k, i, jp, a)) += t2[j + nr2 * jp];
          for (int ap = 0; ap < n; ++ap) element(row, at(k, i, j, ap)) += (g1[i] + g2[j]) * o.t[a + n * ap];
          element(row, row) +=
              g2[j] * (jj - 2.0 * k * k) + std::min(potential(like.r1()[i], like.r2()[j], o.x[a]), like.ceiling());
        }
  }
  for (int k = -J; k < J; ++k) {
    const int lo = std::abs(k), hi = std::abs(k + 1);
    const Order &from = orders[lo], &to = orders[hi];
    const double cj = std::sqrt(jj - k * (k + 1.0));
    for (int i = 0; i < n; ++i)         // point of block k + 1
      for (int ip = 0; ip < n; ++ip) {  // point of block k
        double c = 0.0;
        for (int l = std::max(lo, hi); l <= std::min(lo, hi) + n - 1; ++l)
          c += std::sqrt(l * (l + 1.0) - k * (k + 1.0)) * to.u[(l - hi) + n * i] * from.u[(l - lo) + n * ip];
        for (int r1 = 0; r1 < nr1; ++r1)
          for (int r2 = 0; r2 < nr2; ++r2) {
            const double value = -g2[r2] * cj * c;
            element(at(k + 1, r1, r2, i), at(k, r1, r2, ip)) = value;
            element(at(k, r1, r2, ip), at(k + 1, r1, r2, i)) = value;
          }
      }
  }
  return h;
}

// J = 1 .. 3, and J = 9 past angheg's blocks on a smaller grid.
TEST(RotationalPhysics, ParityBlocksTogetherAreTheFullKProblem) {
  const Masses m = test::hdo();  // unequal masses and grids: no symmetry but the parity
  const SineGrid small{3, 1.1, 3.0, 4, 1.0, 3.3, 5}, smaller{2, 1.1, 3.0, 3, 1.0, 3.3, 4};
  for (const auto& [J, grid] : {std::pair{1, small}, std::pair{2, small}, std::pair{3, small}, std::pair{9, smaller}}) {
    std::vector<double> blocks;
    for (int p : {0, 1}) {
      const RotationalBasis b = test::sine_basis(m, grid, J, p, 0.3);
      const std::vector<double> e = test::spectrum(RotationalHamiltonian(b));
      blocks.insert(blocks.end(), e.begin(), e.end());
    }
    std::sort(blocks.begin(), blocks.end());
    const RotationalBasis like = test::sine_basis(m, grid, J, 0, 0.3);
    const std::vector<double> h = full_k_problem(like, J, radau_surface(m));
    const std::vector<double> full = test::eigenvalues(h, (2 * J + 1) * like.block_dim());
    EXPECT_LT(worst_difference(full, blocks), 1e-12) << "J " << J;
  }
}

// The rigid asymmetric top of the equilibrium structure: atoms at the surface
// minimum (kBondEquilibrium) with the molecule's masses, principal moments of
// the inertia tensor about the centre of mass, A >= B >= C = 1/(2 I) hartree;
// its levels of J in the |J k> basis about the a axis,
//   <k|H|k> = (B + C)/2 (J(J+1) - k^2) + A k^2,
//   <k+2|H|k> = (B - C)/4 sqrt(J(J+1) - k(k+1)) sqrt(J(J+1) - (k+1)(k+2)),
// ascending.
std::vector<double> rigid_rotor_levels(const Masses& m, int J) {
  const BondCoords e = kBondEquilibrium;
  const double sb = std::sqrt(1.0 - e.cb * e.cb);
  const std::array<double, 3> mass = {m.m1(), m.m2(), m.m3()};
  const std::array<std::array<double, 2>, 3> at = {{{e.r1, 0.0}, {0.0, 0.0}, {e.r2 * e.cb, e.r2 * sb}}};
  double total = 0.0, cx = 0.0, cy = 0.0;
  for (int i = 0; i < 3; ++i) {
    total += mass[i];
    cx += mass[i] * at[i][0];
    cy += mass[i] * at[i][1];
  }
  cx /= total;
  cy /= total;
  double ixx = 0.0, iyy = 0.0, ixy = 0.0;
  for (int i = 0; i < 3; ++i) {
    const double x = at[i][0] - cx, y = at[i][1] - cy;
    ixx += mass[i] * y * y;
    iyy += mass[i] * x * x;
    ixy -= mass[i] * x * y;
  }
  // In-plane principal moments; the out-of-plane one is their sum (planar).
  const double mean = 0.5 * (ixx + iyy), half = std::sqrt(0.25 * (ixx - iyy) * (ixx - iyy) + ixy * ixy);
  const double ia = mean - half, ib = mean + half, ic = ixx + iyy;
  const double A = 1.0 / (2.0 * ia), B = 1.0 / (2.0 * ib), C = 1.0 / (2.0 * ic);
  const int n = 2 * J + 1;
  const double jj = J * (J + 1.0);
  std::vector<double> h(static_cast<std::size_t>(n) * n, 0.0);
  for (int k = -J; k <= J; ++k) {
    h[(k + J) * (n + 1)] = 0.5 * (B + C) * (jj - k * k) + A * k * k;
    if (k + 2 <= J) {
      const double off = 0.25 * (B - C) * std::sqrt(jj - k * (k + 1.0)) * std::sqrt(jj - (k + 1.0) * (k + 2.0));
      h[(k + J) + n * (k + 2 + J)] = off;
      h[(k + 2 + J) + n * (k + J)] = off;
    }
  }
  return testing::jacobi_eigen(h, n).values;
}

// A model surface harmonic about the molecule's Radau equilibrium, stiff in
// all three coordinates: 1/2 K_R ((R1 - R1e)^2 + (R2 - R2e)^2) + 1/2 K_x (x - xe)^2.
// Each radial grid is 2 sine points 0.1 bohr apart, the first at the
// equilibrium distance: K_R = 1000 hartree/bohr^2 puts the other 5 hartree
// higher and holds the distance. K_x localises the angle to about 0.1 rad
// (K_x = 3) or 0.07 rad (12), which 40 or 56 angular points resolve. What
// remains between the levels and the rigid rotor is the bend's zero-point
// spread in the rotational constants, proportional to its mean square
// amplitude, 1/sqrt(K_x).
struct StiffModel {
  double k_x;
  int n;
};
constexpr double kRadialStiffness = 1.0e3;

// The levels of J above the J = 0 ground level: the lowest J - kmin + 1 of
// each parity block (the ground vibrational state's; the bend lies thousands
// of cm-1 higher), ascending.
std::vector<double> stiff_rotational_levels(const Masses& m, const StiffModel& model, int J) {
  complete_bdata();
  const RadauCoords e = radau_equilibrium(m);
  const double h = 0.1;
  const RadialGrid r1 = sine_radial_grid(2, e.R1 - h, e.R1 + 2.0 * h, m.m1());
  const RadialGrid r2 = sine_radial_grid(2, e.R2 - h, e.R2 + 2.0 * h, m.m3());
  const auto potential = [&](double R1, double R2, double x) {
    return 0.5 * kRadialStiffness * ((R1 - e.R1) * (R1 - e.R1) + (R2 - e.R2) * (R2 - e.R2)) +
           0.5 * model.k_x * (x - e.cR) * (x - e.cR);
  };
  auto lowest = [&](int j, int p, int count) {
    const RotationalBasis b(r1, r2, m, angheg_blocks(j, p, model.n), potential, 1e3);
    std::vector<double> all = test::spectrum(RotationalHamiltonian(b));
    all.resize(count);
    return all;
  };
  const double ground = lowest(0, 0, 1).front();
  std::vector<double> levels;
  for (int p : {0, 1}) {
    const int blocks = J - ((J + p) % 2 == 0 ? 0 : 1) + 1;
    for (double level : lowest(J, p, blocks)) levels.push_back(level - ground);
  }
  std::sort(levels.begin(), levels.end());
  return levels;
}

// J = 1 and 2. Water: every level lies above the rigid rotor's, by 0.1 % to
// 1.1 % with K_x = 3 and by half that with K_x = 12; extrapolated to infinite
// stiffness, 2 E(12) - E(3), within 1.3e-4 of it (1_11 36.8904 against
// 36.8946 cm-1, 2_20 133.604 against 133.617). HDO (unequal masses: the R1
// and R2 terms of the Hamiltonian carry different masses, the equilibrium
// distances differ) with K_x = 3: the same pattern, 0.1 % to 1.0 % above its
// rigid rotor. (Stiffer, HDO's bend needs more angular points than water's
// before its levels settle: the couplings of neighbouring projections act on
// the bend's functions, whose top degree in block k + 1 has no partner in
// block k.)
TEST(RotationalPhysics, StiffMoleculeApproachesTheRigidRotor) {
  const StiffModel soft{3.0, 40}, stiff{12.0, 56};
  const Masses water = Masses::water(), hdo = test::hdo();
  for (int J : {1, 2}) {
    const std::vector<double> rigid = rigid_rotor_levels(water, J);
    const std::vector<double> e_soft = stiff_rotational_levels(water, soft, J);
    const std::vector<double> e_stiff = stiff_rotational_levels(water, stiff, J);
    ASSERT_EQ(e_soft.size(), rigid.size());
    ASSERT_EQ(e_stiff.size(), rigid.size());
    for (std::size_t i = 0; i < rigid.size(); ++i) {
      const double d_soft = e_soft[i] / rigid[i] - 1.0, d_stiff = e_stiff[i] / rigid[i] - 1.0;
      EXPECT_GT(d_stiff, 0.0) << "H2O J " << J << " level " << i;
      EXPECT_LT(d_soft, 0.012) << "H2O J " << J << " level " << i;
      EXPECT_NEAR(d_soft / d_stiff, 2.0, 0.1) << "H2O J " << J << " level " << i;
      EXPECT_NEAR((2.0 * e_stiff[i] - e_soft[i]) / rigid[i], 1.0, 1.5e-4) << "H2O J " << J << " level " << i;
    }
    const std::vector<double> rigid_hdo = rigid_rotor_levels(hdo, J);
    const std::vector<double> e_hdo = stiff_rotational_levels(hdo, soft, J);
    ASSERT_EQ(e_hdo.size(), rigid_hdo.size());
    for (std::size_t i = 0; i < rigid_hdo.size(); ++i) {
      const double d = e_hdo[i] / rigid_hdo[i] - 1.0;
      EXPECT_GT(d, 0.0) << "HDO J " << J << " level " << i;
      EXPECT_LT(d, 0.012) << "HDO J " << J << " level " << i;
    }
  }
}

}  // namespace
}  // namespace wexla::rovib
