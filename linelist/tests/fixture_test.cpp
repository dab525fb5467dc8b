// Line strengths, wavenumbers and Einstein A of H2O for J = 0, 1, 2 with the
// point-charge dipole on a small dense basis (8 sine points per distance, 8
// angular points per block), against the independent calculation of
// data/rot_dipole_8x8x8_J0J2.txt: its rotational factors, the five
// Hamiltonians' kept states, and every one of its 1800 lines. The same lines
// with the relative phase of the Delta k = 0 and Delta k = +-1 parts reversed
// fall outside the tolerance, and the pairs of blocks whose parity does not
// change have no line at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "dipole/charges.h"
#include "linelist/intensity.h"
#include "linelist/rotational_factors.h"
#include "linelist/selection.h"
#include "linelist/tests/support.h"
#include "linelist/transition_moments.h"
#include "linelist/vibrational_dipole.h"

namespace wexla::linelist {
namespace {

constexpr test::SineGrid kGrid{8, 1.0, 3.4, 8};
constexpr double kCutCm = 7000.0;  // states kept: below this above the J = 0 ground
constexpr int kMostKept = 30;      // in any block
// Tolerances of the fixture: energies (hartree), wavenumbers (cm-1), and S
// relative to sqrt(S S_strongest).
constexpr double kEnergyTolerance = 1e-11, kWavenumberTolerance = 5e-6, kStrengthTolerance = 1e-9;

std::vector<std::string> fixture_lines() {
  std::ifstream in(std::string(LINELIST_TEST_DATA) + "/rot_dipole_8x8x8_J0J2.txt");
  EXPECT_TRUE(in.good()) << "fixture rot_dipole_8x8x8_J0J2.txt missing";
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

struct Line {
  BlockId upper, lower;
  int up, lo;  // 1-based ranks in the blocks
  double nu, S, A;
};

using Key = std::pair<int, int>;  // (J, kmin)
Key key(const BlockId& b) { return {b.J, b.kmin}; }

// The fixture's five blocks solved, the charge dipole on their grid, and every
// allowed pair's line strengths.
class DipoleFixture : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    const std::vector<std::string> lines = fixture_lines();
    for (const std::string& l : lines) {
      std::istringstream f(l);
      if (l.rfind("#L ", 0) == 0) {
        std::string tag;
        int J, kmin, parity, index;
        double e;
        f >> tag >> J >> kmin >> parity >> index >> e;
        levels_[{J, kmin}].push_back(e);
      } else if (!l.empty() && l[0] != '#') {
        Line line;
        int parity;
        double skip;
        f >> line.upper.J >> line.upper.kmin >> parity >> line.up >> line.lower.J >> line.lower.kmin >> parity >>
            line.lo;
        for (int i = 0; i < 4; ++i) f >> skip;
        f >> line.nu >> line.S >> line.A;
        lines_.push_back(line);
      }
    }
    const rovib::Masses water = rovib::Masses::water();
    for (const Key& k : kBlocks) {
      const rovib::RotationalBasis basis =
          test::sine_basis(water, kGrid, k.first, k.second, rovib::radau_surface(water), 1.0);
      if (r1_.empty())
        r1_.assign(basis.r1().begin(), basis.r1().end()), r2_.assign(basis.r2().begin(), basis.r2().end());
      eigen_[k] = test::dense_eigen(basis, kMostKept);
    }
    const double ground = eigen_[{0, 0}].values[0];
    for (auto& [k, e] : eigen_) {
      int kept = 0;
      while (kept < e.dim && (e.values[kept] - ground) * kAutocm < kCutCm) ++kept;
      kept_[k] = kept;
    }
    ground_ = ground;
    parallel::ThreadTeam team(3);
    dipole_ = new VibrationalDipole({r1_, r2_, kGrid.n, 2}, dipole::Charges(), water.electron(), team);
    for (const Key& k : kBlocks)
      matches_ &= dipole_->matches(test::sine_basis(water, kGrid, k.first, k.second, rovib::radau_surface(water), 1.0));
  }
  static void TearDownTestSuite() { delete dipole_; }

  // The kept states' vectors of block k.
  static std::vector<std::span<const double>> kept_vectors(const Key& k) {
    const test::Eigen& e = eigen_.at(k);
    return consecutive_states(std::span<const double>(e.vectors).first(static_cast<std::size_t>(e.dim) * kept_.at(k)),
                              static_cast<std::size_t>(e.dim));
  }
  // Line strengths of every pair of kept states of the blocks a, b with the
  // factors given: S[(a rank, b rank)] (0-based).
  static std::vector<double> strengths(const Key& a, const Key& b, const RotationalFactors& f) {
    const std::vector<std::span<const double>> va = kept_vectors(a), vb = kept_vectors(b);
    const BlockStates sa{{a.first, a.second}, va}, sb{{b.first, b.second}, vb};
    std::vector<double> T(static_cast<std::size_t>(sa.count()) * sb.count());
    parallel::ThreadTeam team(3);
    TransitionMoments(*dipole_).compute(f, sa, sb, T, team);
    for (double& t : T) t = line_strength(t, a.first, b.first);
    return T;
  }

  static constexpr Key kBlocks[] = {{0, 0}, {1, 0}, {1, 1}, {2, 0}, {2, 1}};
  static inline std::map<Key, std::vector<double>> levels_;
  static inline std::vector<Line> lines_;
  static inline std::vector<double> r1_, r2_;
  static inline std::map<Key, test::Eigen> eigen_;
  static inline std::map<Key, int> kept_;
  static inline double ground_ = 0.0;
  static inline VibrationalDipole* dipole_ = nullptr;
  static inline bool matches_ = true;
};

TEST_F(DipoleFixture, RotationalFactorsMatchTheTable) {
  // "J kmin  J' kmin'  coefficient   value   exact", e.g. "2 0 1 0 B_(0,1) -0.18...".
  int checked = 0;
  for (const std::string& l : fixture_lines()) {
    if (l.size() < 3 || l[0] != '#') continue;
    std::istringstream f(l.substr(1));
    int J, kmin, Jp, kminp;
    std::string name;
    double value;
    if (!(f >> J >> kmin >> Jp >> kminp >> name >> value) || (name[0] != 'A' && name[0] != 'B')) continue;
    const RotationalFactors factors = rotational_factors({J, kmin}, {Jp, kminp});
    // The fixture's angular functions are ours (positive first coefficient in
    // the Legendre functions without phase), but its Hamiltonian couples
    // neighbouring k with the other sign (-g2 cp against our +g2 cp in those
    // functions): its states' odd-k parts are ours negated, so its B factors,
    // which join k and k +- 1, are ours negated and its A factors ours.
    double mine = 0.0;
    if (name[0] == 'A') {
      mine = factors.A[std::stoi(name.substr(2))];
    } else {  // B_(k,k')
      const int k = name[3] - '0', kp = name[5] - '0';
      mine = -(kp == k - 1 ? factors.down[k] : factors.up[k]);
    }
    EXPECT_NEAR(mine, value, 3e-16) << l;  // an ulp or so
    ++checked;
  }
  EXPECT_EQ(checked, 16);
}

// The dipole's matrices belong to the five bases, and not to one with other
// angular points or other radial points.
TEST_F(DipoleFixture, DipoleMatchesItsBases) {
  EXPECT_TRUE(matches_);
  const rovib::Masses water = rovib::Masses::water();
  EXPECT_FALSE(dipole_->matches(test::sine_basis(water, {8, 1.0, 3.4, 9}, 1, 0, rovib::radau_surface(water), 1.0)));
  EXPECT_FALSE(dipole_->matches(test::sine_basis(water, {8, 1.0, 3.5, 8}, 1, 0, rovib::radau_surface(water), 1.0)));
}

TEST_F(DipoleFixture, KeptStatesMatch) {
  for (const Key& k : kBlocks) {
    const std::vector<double>& wanted = levels_[k];
    ASSERT_EQ(kept_[k], static_cast<int>(wanted.size())) << "J " << k.first << " kmin " << k.second;
    for (int i = 0; i < kept_[k]; ++i) EXPECT_NEAR(eigen_[k].values[i], wanted[i], kEnergyTolerance);
  }
}

// Every listed line: S within 1e-9 sqrt(S S_strongest), nu within 5e-6 cm-1,
// A within the bound that S and nu give; the allowed pairs of the five blocks
// are the fixture's five, and the reversed phase moves every line out of the
// S tolerance.
TEST_F(DipoleFixture, EveryLineMatchesAndTheReversedPhaseNone) {
  std::vector<BlockId> blocks;
  for (const Key& k : kBlocks) blocks.push_back({k.first, k.second});
  const std::vector<std::pair<int, int>> pairs = allowed_pairs(blocks);
  ASSERT_EQ(pairs.size(), 5u);
  std::map<std::pair<Key, Key>, std::vector<double>> right, reversed;
  for (const auto& [i, j] : pairs) {
    const Key a = kBlocks[i], b = kBlocks[j];
    RotationalFactors f = rotational_factors(blocks[i], blocks[j]);
    right[{a, b}] = strengths(a, b, f);
    for (double& x : f.down) x = -x;
    for (double& x : f.up) x = -x;
    reversed[{a, b}] = strengths(a, b, f);
  }
  double strongest = 0.0;
  for (const Line& line : lines_) strongest = std::max(strongest, line.S);
  EXPECT_NEAR(strongest, 7.584297350601628, 1e-12);

  int outside_reversed = 0;
  std::vector<double> reversed_change;  // relative, lines above 1e-3 of the strongest
  for (const Line& line : lines_) {
    // The pair as listed among the allowed ones: (upper, lower) or (lower, upper).
    const Key up = key(line.upper), lo = key(line.lower);
    const bool upper_first = right.count({up, lo}) == 1;
    const std::pair<Key, Key> pair = upper_first ? std::make_pair(up, lo) : std::make_pair(lo, up);
    ASSERT_EQ(right.count(pair), 1u) << "no allowed pair for a listed line";
    const int nb = kept_[pair.second];
    const std::size_t at = upper_first ? static_cast<std::size_t>(line.up - 1) * nb + (line.lo - 1)
                                       : static_cast<std::size_t>(line.lo - 1) * nb + (line.up - 1);
    const double S = right[pair][at];
    const double nu = (eigen_[up].values[line.up - 1] - eigen_[lo].values[line.lo - 1]) * kAutocm;
    const double A = einstein_a(nu, S, line.upper.J);
    const double tolerance = kStrengthTolerance * std::sqrt(line.S * strongest);
    EXPECT_NEAR(S, line.S, tolerance) << line.upper.J << line.upper.kmin << " #" << line.up << " - " << line.lower.J
                                      << line.lower.kmin << " #" << line.lo;
    EXPECT_NEAR(nu, line.nu, kWavenumberTolerance);
    // The listed nu is rounded to 8 decimals, its A made from the unrounded one.
    EXPECT_LE(std::abs(A - line.A) / line.A,
              std::abs(S - line.S) / line.S + 3.0 * (std::abs(nu - line.nu) + 5e-9) / line.nu + 1e-13);
    const double wrong = reversed[pair][at];
    if (std::abs(wrong - line.S) > tolerance) ++outside_reversed;
    if (line.S > 1e-3 * strongest) reversed_change.push_back(std::abs(wrong - line.S) / line.S);
  }
  EXPECT_EQ(lines_.size(), 1800u);
  // The fixture's table: every line outside; the relative change of the lines
  // above 1e-3 of the strongest 2.6e-3 at the least, 0.81 at the median.
  EXPECT_EQ(outside_reversed, 1800);
  std::sort(reversed_change.begin(), reversed_change.end());
  ASSERT_FALSE(reversed_change.empty());
  EXPECT_NEAR(reversed_change.front(), 2.6e-3, 0.05e-3);
  EXPECT_NEAR(reversed_change[reversed_change.size() / 2], 0.81, 0.01);
}

// Pairs whose parity does not change (00-11, 10-10, 11-11, 20-11, 21-10,
// 20-20, 21-21): every factor cancels exactly, so the transition moments are
// zero, not merely small.
TEST_F(DipoleFixture, ParityUnchangedPairsHaveNoLines) {
  const std::pair<Key, Key> same[] = {{{0, 0}, {1, 1}}, {{1, 0}, {1, 0}}, {{1, 1}, {1, 1}}, {{2, 0}, {1, 1}},
                                      {{2, 1}, {1, 0}}, {{2, 0}, {2, 0}}, {{2, 1}, {2, 1}}};
  for (const auto& [a, b] : same) {
    const BlockId ba{a.first, a.second}, bb{b.first, b.second};
    EXPECT_FALSE(allowed(ba, bb));
    const RotationalFactors f = rotational_factors(ba, bb);
    for (const std::vector<double>* v : {&f.A, &f.down, &f.up})
      for (double x : *v) EXPECT_EQ(x, 0.0) << a.first << a.second << "-" << b.first << b.second;
    for (double S : strengths(a, b, f)) EXPECT_EQ(S, 0.0);
  }
}

}  // namespace
}  // namespace wexla::linelist
