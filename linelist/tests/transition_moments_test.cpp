// The fast transition moments against the plain loops, bit for bit, for 1, 2
// and 5 threads, on block pairs whose sizes leave partial panels of states,
// partial register blocks and several chunks of rows, with a surface whose
// matrices are full; and the symmetry of T in the two blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "dipole/surface.h"
#include "linelist/rotational_factors.h"
#include "linelist/tests/support.h"
#include "linelist/transition_moments.h"
#include "linelist/vibrational_dipole.h"

namespace wexla::linelist {
namespace {

// Smooth in every coordinate, no polynomial in x: every matrix element set.
class Smooth final : public dipole::Surface {
public:
  void evaluate(const dipole::BondGeometries& g, const dipole::InPlaneDipole& out) const override {
    for (std::size_t i = 0; i < g.r1.size(); ++i) {
      out.bisector[i] = 1.5 + 0.4 * std::sin(g.r1[i]) * g.cos_hoh[i] + 0.3 * std::exp(-g.r2[i]);
      out.perpendicular[i] = 0.7 * (g.r1[i] - g.r2[i]) + 0.2 * g.r1[i] * g.r2[i] * g.cos_hoh[i];
    }
  }
  std::string name() const override { return "smooth"; }
};

constexpr int kN = 7;  // angular points: no multiple of a register block
const std::vector<double> kR1{1.3, 1.6, 1.9, 2.2, 2.6}, kR2{1.4, 1.8, 2.1, 2.5};

// count vectors of a block, reproducible, with exact and negative zeros.
std::vector<double> vectors(const BlockId& block, int count, std::uint64_t seed) {
  const std::size_t dim = static_cast<std::size_t>(block.blocks()) * kR1.size() * kR2.size() * kN;
  test::Values values(seed);
  std::vector<double> v(dim * count);
  for (std::size_t i = 0; i < v.size(); ++i) {
    const double x = values.next();
    v[i] = i % 13 == 5 ? -0.0 : i % 17 == 3 ? 0.0 : x;
  }
  return v;
}

struct Case {
  const char* name;
  BlockId a, b;
  int na, nb;
};
const Case kCases[] = {
    {"J3_J2", {3, 0}, {2, 0}, 13, 37}, {"J2_J3", {2, 0}, {3, 0}, 37, 13}, {"J4_both_parities", {4, 1}, {4, 0}, 7, 65},
    {"J1_J0", {1, 0}, {0, 0}, 5, 1},   {"J0_J1", {0, 0}, {1, 0}, 1, 5},   {"J3_J4_kmin1", {3, 1}, {4, 1}, 20, 33},
};

class Moments : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    parallel::ThreadTeam team(2);
    const AtomMasses hdo{atomic_mass::kD, atomic_mass::kO16, atomic_mass::kH};
    dipole_ = new VibrationalDipole({kR1, kR2, kN, 4, 3}, Smooth(), hdo, team);
  }
  static void TearDownTestSuite() { delete dipole_; }
  static inline VibrationalDipole* dipole_ = nullptr;
};

TEST_F(Moments, FastEqualsPlainBitForBitForAnyThreadCount) {
  TransitionMoments moments(*dipole_);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::vector<double> va = vectors(c.a, c.na, 1), vb = vectors(c.b, c.nb, 2);
    const auto sa = consecutive_states(va, va.size() / c.na), sb = consecutive_states(vb, vb.size() / c.nb);
    const BlockStates a{c.a, sa}, b{c.b, sb};
    const RotationalFactors f = rotational_factors(c.a, c.b);
    std::vector<double> plain(static_cast<std::size_t>(c.na) * c.nb);
    moments.compute_plain(f, a, b, plain);
    double largest = 0.0;
    for (double t : plain) largest = std::max(largest, std::abs(t));
    EXPECT_GT(largest, 0.1);
    for (int threads : {1, 2, 5}) {
      parallel::ThreadTeam team(threads);
      std::vector<double> fast(plain.size(), 7.0);
      moments.compute(f, a, b, fast, team);
      EXPECT_TRUE(test::same_bits(fast, plain)) << threads << " threads";
    }
  }
}

TEST_F(Moments, AreSymmetricInTheBlocks) {
  TransitionMoments moments(*dipole_);
  parallel::ThreadTeam team(3);
  const BlockId a{3, 0}, b{4, 0};
  const std::vector<double> va = vectors(a, 9, 3), vb = vectors(b, 11, 4);
  const auto sa = consecutive_states(va, va.size() / 9), sb = consecutive_states(vb, vb.size() / 11);
  std::vector<double> ab(9 * 11), ba(11 * 9);
  moments.compute(rotational_factors(a, b), {a, sa}, {b, sb}, ab, team);
  moments.compute(rotational_factors(b, a), {b, sb}, {a, sa}, ba, team);
  for (int i = 0; i < 9; ++i)
    for (int j = 0; j < 11; ++j) EXPECT_NEAR(ab[i * 11 + j], ba[j * 9 + i], 1e-12);
}

}  // namespace
}  // namespace wexla::linelist
