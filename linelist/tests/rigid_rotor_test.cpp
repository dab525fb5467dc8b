// The rigid-rotor limit: water with both Radau lengths fixed at equilibrium
// (one radial point each) and a stiff bend, carrying a constant dipole of 1 D
// along the bisector, its symmetry axis. The pure rotational lines of its
// ground state, from the rotational basis (z along R2, Delta k = 0 and +-1
// parts), against an independent rigid asymmetric top: the rotational
// constants from the basis's own J = 1 levels, the top solved in the frame of
// its b axis (the dipole's: only Delta K = 0 terms, with the 3j symbols of the
// general formula). Every line b-type (Delta Ka and Delta Kc odd), with the
// strengths of the top; the J = 2 and 3 levels those of the top.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "dipole/surface.h"
#include "linelist/rotational_factors.h"
#include "linelist/selection.h"
#include "linelist/tests/support.h"
#include "linelist/transition_moments.h"
#include "linelist/vibrational_dipole.h"
#include "potential/radau.h"
#include "tests/support/jacobi.h"

namespace wexla::linelist {
namespace {

constexpr int kJmax = 3;
constexpr int kN = 100;              // angular points per block: the stiff bend converged
constexpr double kStiffness = 20.0;  // hartree: V = K (x - x_e)^2, a bend near 25000 cm-1
// What the stiff bend still leaves of a real molecule: centrifugal distortion
// (6e-3 cm-1 at 3_31 and 3_30, growing as Ka^4) and the bend's coupling to
// rotation (line strengths off by up to 2e-5 D^2 at J = 3, 4e-9 at J = 1). An
// error in a rotational factor or a phase moves strengths by tenths.
constexpr double kEnergyTolerance = 0.01;    // cm-1
constexpr double kStrengthTolerance = 5e-5;  // D^2

class AlongTheBisector final : public dipole::Surface {
public:
  void evaluate(const dipole::BondGeometries& g, const dipole::InPlaneDipole& out) const override {
    for (std::size_t i = 0; i < g.r1.size(); ++i) out.bisector[i] = 1.0, out.perpendicular[i] = 0.0;
  }
  std::string name() const override { return "1 D along the bisector"; }
};

// A level of the ground state: its block, its rank there, energy (cm-1 above
// 0_00) and, from the order within J, Ka and Kc.
struct Level {
  BlockId block;
  int rank;
  double energy;
  int Ka = 0, Kc = 0;
};

// The asymmetric top's levels of one J in the frame of its b axis: energies
// (ascending) and vectors over K = -J .. J.
testing::DenseEigen top(int J, double A, double B, double C) {
  const int d = 2 * J + 1;
  std::vector<double> h(static_cast<std::size_t>(d) * d, 0.0);
  for (int K = -J; K <= J; ++K) {
    h[(K + J) * (d + 1)] = B * K * K + (A + C) / 2.0 * (J * (J + 1.0) - K * K);
    if (K + 2 <= J) {
      const double e = (A - C) / 4.0 * std::sqrt((J - K) * (J + K + 1.0) * (J - K - 1.0) * (J + K + 2.0));
      h[(K + J) + d * (K + 2 + J)] = h[(K + 2 + J) + d * (K + J)] = e;
    }
  }
  return testing::jacobi_eigen(h, d);
}

TEST(RigidRotor, GroundStateLinesAreTheAsymmetricTopsAndBType) {
  const rovib::Masses water = rovib::Masses::water();
  const RadauCoords eq = radau_equilibrium(water);
  const test::SineGrid grid{1, eq.R1 - 0.5, eq.R1 + 0.5, kN};
  const rovib::RadauPotential bend = [x_e = eq.cR](double, double, double x) {
    return kStiffness * (x - x_e) * (x - x_e);
  };

  // Each block's ground-state levels: the lowest J - kmin + 1.
  std::vector<BlockId> blocks;
  std::map<std::pair<int, int>, test::Eigen> eigen;
  std::vector<double> r;
  for (int J = 0; J <= kJmax; ++J)
    for (int kmin = 0; kmin <= std::min(J, 1); ++kmin) {
      const BlockId block{J, kmin};
      const rovib::RotationalBasis basis = test::sine_basis(water, grid, J, kmin, bend, 1e3);
      r.assign(basis.r1().begin(), basis.r1().end());
      eigen[{J, kmin}] = test::dense_eigen(basis, block.blocks());
      blocks.push_back(block);
    }
  const double ground = eigen[{0, 0}].values[0];
  std::vector<std::vector<Level>> by_J(kJmax + 1);
  for (const BlockId& block : blocks) {
    const test::Eigen& e = eigen[{block.J, block.kmin}];
    for (int s = 0; s < block.blocks(); ++s) by_J[block.J].push_back({block, s, (e.values[s] - ground) * kAutocm});
    // Then the bend, far above.
    EXPECT_GT((e.values[block.blocks()] - ground) * kAutocm, 10000.0);
  }
  // Within one J the levels of an asymmetric top like water's ascend in
  // Ka - Kc over the pairs with Ka + Kc = J or J + 1; the parity is (-1)^Kc.
  for (int J = 0; J <= kJmax; ++J) {
    std::vector<Level>& levels = by_J[J];
    ASSERT_EQ(levels.size(), static_cast<std::size_t>(2 * J + 1));
    std::sort(levels.begin(), levels.end(), [](const Level& x, const Level& y) { return x.energy < y.energy; });
    for (int i = 0; i <= 2 * J; ++i) {
      levels[i].Ka = (i + 1) / 2;
      levels[i].Kc = J - i / 2;
      EXPECT_EQ(levels[i].block.parity(), levels[i].Kc % 2 == 0 ? 1 : -1) << J << " " << i;
    }
  }
  // The constants from J = 1: 1_01 = B + C, 1_11 = A + C, 1_10 = A + B.
  const double e01 = by_J[1][0].energy, e11 = by_J[1][1].energy, e10 = by_J[1][2].energy;
  const double A = (e11 + e10 - e01) / 2.0, B = (e01 + e10 - e11) / 2.0, C = (e01 + e11 - e10) / 2.0;
  EXPECT_GT(A, B);
  EXPECT_GT(B, C);
  std::vector<testing::DenseEigen> tops;
  for (int J = 0; J <= kJmax; ++J) {
    tops.push_back(top(J, A, B, C));
    for (int i = 0; i <= 2 * J; ++i)
      EXPECT_NEAR(by_J[J][i].energy, tops[J].values[i], kEnergyTolerance) << J << " " << i;
  }

  parallel::ThreadTeam team(2);
  const VibrationalDipole dipole({r, r, kN, kJmax}, AlongTheBisector(), water.electron(), team);
  TransitionMoments moments(dipole);
  int lines = 0, b_type = 0;
  for (const auto& [i, j] : allowed_pairs(blocks)) {
    const BlockId a = blocks[i], b = blocks[j];
    const test::Eigen &ea = eigen[{a.J, a.kmin}], &eb = eigen[{b.J, b.kmin}];
    const int na = a.blocks(), nb = b.blocks();
    std::vector<double> T(static_cast<std::size_t>(na) * nb);
    const std::vector<std::span<const double>> va =
        consecutive_states(std::span<const double>(ea.vectors).first(static_cast<std::size_t>(ea.dim) * na), ea.dim);
    const std::vector<std::span<const double>> vb =
        consecutive_states(std::span<const double>(eb.vectors).first(static_cast<std::size_t>(eb.dim) * nb), eb.dim);
    moments.compute(rotational_factors(a, b), {a, va}, {b, vb}, T, team);
    for (const Level& la : by_J[a.J]) {
      if (!(la.block.J == a.J && la.block.kmin == a.kmin)) continue;
      for (const Level& lb : by_J[b.J]) {
        if (!(lb.block.J == b.J && lb.block.kmin == b.kmin)) continue;
        const double S = line_strength(T[la.rank * nb + lb.rank], a.J, b.J);
        // The top's strength, levels matched by their place within J.
        const auto place = [&](const Level& l) {
          return static_cast<int>(
              std::find_if(by_J[l.block.J].begin(), by_J[l.block.J].end(),
                           [&](const Level& m) { return m.block.kmin == l.block.kmin && m.rank == l.rank; }) -
              by_J[l.block.J].begin());
        };
        const std::span<const double> ca = tops[a.J].vector(place(la)), cb = tops[b.J].vector(place(lb));
        double t = 0.0;
        for (int K = -std::min(a.J, b.J); K <= std::min(a.J, b.J); ++K)
          t += ca[K + a.J] * cb[K + b.J] * (K % 2 == 0 ? 1.0 : -1.0) * test::racah_3j(a.J, 1, b.J, K, 0, -K);
        const double S_top = (2 * a.J + 1) * (2 * b.J + 1) * t * t;
        const bool odd = (la.Ka - lb.Ka) % 2 != 0 && (la.Kc - lb.Kc) % 2 != 0;
        const std::string name = std::to_string(a.J) + "_" + std::to_string(la.Ka) + std::to_string(la.Kc) + " - " +
                                 std::to_string(b.J) + "_" + std::to_string(lb.Ka) + std::to_string(lb.Kc);
        EXPECT_NEAR(S, S_top, kStrengthTolerance) << name;
        if (odd) {
          ++b_type;
          EXPECT_GT(S_top, 1e-3) << name;
        } else {
          EXPECT_LT(S, 1e-14) << name;
          EXPECT_LT(S_top, 1e-24) << name;
        }
        // The textbook value: 1_11 - 0_00 carries the whole dipole.
        if (a.J + b.J == 1 && std::max(la.Ka, lb.Ka) == 1) {
          EXPECT_NEAR(S_top, 1.0, 1e-14) << name;
        }
        ++lines;
      }
    }
  }
  EXPECT_EQ(lines, 48);
  EXPECT_GT(b_type, 10);
}

}  // namespace
}  // namespace wexla::linelist
