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
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "dipole/charges.h"
#include "dipole/units.h"
#include "linelist/intensity.h"
#include "linelist/line_list.h"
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

struct ListedLine {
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
        ListedLine line;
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

  // The checks of the line list and of the sum rule below, run by one test
  // on one solve of the five blocks.
  static void line_list_finds_every_line_once_as_the_blocks_arrive();
  static void line_list_keeps_the_exchange_classes_apart();
  static void line_strengths_from_one_state_sum_to_the_dipoles_norm_in_the_basis();

  static constexpr Key kBlocks[] = {{0, 0}, {1, 0}, {1, 1}, {2, 0}, {2, 1}};
  static inline std::map<Key, std::vector<double>> levels_;
  static inline std::vector<ListedLine> lines_;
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
  for (const ListedLine& line : lines_) strongest = std::max(strongest, line.S);
  EXPECT_NEAR(strongest, 7.584297350601628, 1e-12);

  int outside_reversed = 0;
  std::vector<double> reversed_change;  // relative, lines above 1e-3 of the strongest
  for (const ListedLine& line : lines_) {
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

// The line list of the five blocks, given one after the other as a run gives
// them: every line of the fixture once, with its strength, wavenumber and A;
// with a lower limit and a wavenumber range exactly the fixture's lines that
// pass them (the two sets of states of each pair cover every such pair once),
// with the strengths of the whole list to rounding; borrowed and copied
// vectors the same bits; the blocks held only while a later one pairs with
// them.
void DipoleFixture::line_list_finds_every_line_once_as_the_blocks_arrive() {
  std::vector<BlockId> plan;
  for (const Key& k : kBlocks) plan.push_back({k.first, k.second});
  // The kept levels of each block: energies above the ground, no exchange class.
  std::vector<std::vector<double>> energies;
  std::vector<std::vector<int>> exchange;
  std::vector<std::vector<std::span<const double>>> vectors;
  for (const Key& k : kBlocks) {
    const test::Eigen& e = eigen_.at(k);
    std::vector<double> cm1;
    for (int i = 0; i < kept_.at(k); ++i) cm1.push_back((e.values[i] - ground_) * kAutocm);
    energies.push_back(cm1);
    exchange.emplace_back(cm1.size(), 0);
    vectors.push_back(kept_vectors(k));
  }
  parallel::ThreadTeam team(3);
  // The held blocks after each add: (1,0) waits for (1,1) and (2,0), (1,1) for
  // (2,1), (2,0) for (2,1); (0,0) pairs only with (1,0).
  const std::vector<std::vector<int>> held = {{0}, {1}, {1, 2}, {2, 3}, {}};
  const auto run = [&](const LineSelection& selection, LineList::Vectors how) {
    LineList list(*dipole_, plan, selection);
    for (int b = 0; b < 5; ++b) {
      // Copied vectors stay the list's own when the caller's copy goes.
      std::vector<double> copy;
      std::vector<std::span<const double>> views = vectors[b];
      if (how == LineList::Vectors::copied) {
        for (const auto& v : views) copy.insert(copy.end(), v.begin(), v.end());
        const std::size_t dim = views.empty() ? 1 : views[0].size();
        views = consecutive_states(copy, dim);
      }
      list.add(b, {energies[b], exchange[b], views}, how, team);
      EXPECT_EQ(list.held(), held[b]) << "after block " << b;
      std::fill(copy.begin(), copy.end(), std::nan(""));
    }
    return std::vector<Line>(list.lines().begin(), list.lines().end());
  };
  const std::vector<Line> all = run({}, LineList::Vectors::borrowed);
  const std::vector<Line> copied = run({}, LineList::Vectors::copied);
  ASSERT_EQ(all.size(), 1800u);
  ASSERT_EQ(copied.size(), all.size());
  EXPECT_EQ(std::memcmp(all.data(), copied.data(), all.size() * sizeof(Line)), 0);

  // Each listed line found once, by its blocks and ranks.
  double strongest = 0.0;
  for (const ListedLine& line : lines_) strongest = std::max(strongest, line.S);
  const auto index = [&](const BlockId& b) {
    for (int i = 0; i < 5; ++i)
      if (plan[i].J == b.J && plan[i].kmin == b.kmin) return i;
    return -1;
  };
  std::map<std::pair<std::pair<int, int>, std::pair<int, int>>, const Line*> found;
  for (const Line& l : all) {
    EXPECT_TRUE(found
                    .emplace(std::make_pair(std::make_pair(l.upper.block, l.upper.level),
                                            std::make_pair(l.lower.block, l.lower.level)),
                             &l)
                    .second);
    EXPECT_GT(energies[l.upper.block][l.upper.level], energies[l.lower.block][l.lower.level]);
  }
  for (const ListedLine& line : lines_) {
    const auto at = found.find({{index(line.upper), line.up - 1}, {index(line.lower), line.lo - 1}});
    ASSERT_NE(at, found.end()) << "a listed line not found";
    const Line& l = *at->second;
    EXPECT_NEAR(l.strength, line.S, kStrengthTolerance * std::sqrt(line.S * strongest));
    EXPECT_NEAR(l.wavenumber, line.nu, kWavenumberTolerance);
    EXPECT_DOUBLE_EQ(l.einstein_a, einstein_a(l.wavenumber, l.strength, line.upper.J));
  }

  // A lower limit and a wavenumber range.
  LineSelection some;
  some.lower_limit = 3000.0;
  some.wavenumber_min = 300.0;
  some.wavenumber_max = 4000.0;
  const std::vector<Line> selected = run(some, LineList::Vectors::borrowed);
  std::size_t expected = 0;
  for (const Line& l : all) {
    const double lower = energies[l.lower.block][l.lower.level];
    if (lower <= some.lower_limit && l.wavenumber >= some.wavenumber_min && l.wavenumber <= some.wavenumber_max)
      ++expected;
  }
  EXPECT_EQ(selected.size(), expected);
  EXPECT_GT(expected, 100u) << expected;
  for (const Line& l : selected) {
    const auto at = found.find({{l.upper.block, l.upper.level}, {l.lower.block, l.lower.level}});
    ASSERT_NE(at, found.end());
    EXPECT_NEAR(l.strength, at->second->strength, 1e-12 * strongest);
    EXPECT_LE(energies[l.lower.block][l.lower.level], some.lower_limit);
    EXPECT_GE(l.wavenumber, some.wavenumber_min);
    EXPECT_LE(l.wavenumber, some.wavenumber_max);
  }
}

// With exchange classes given, no line joins two levels of different class;
// every other line stays, with the same bits.
void DipoleFixture::line_list_keeps_the_exchange_classes_apart() {
  std::vector<BlockId> plan;
  for (const Key& k : kBlocks) plan.push_back({k.first, k.second});
  parallel::ThreadTeam team(2);
  LineList plain(*dipole_, plan, {}), classed(*dipole_, plan, {});
  std::vector<std::vector<double>> energies;
  std::vector<std::vector<int>> none, classes;
  std::vector<std::vector<std::span<const double>>> vectors;
  for (const Key& k : kBlocks) {
    const test::Eigen& e = eigen_.at(k);
    std::vector<double> cm1;
    std::vector<int> c;
    for (int i = 0; i < kept_.at(k); ++i) {
      cm1.push_back((e.values[i] - ground_) * kAutocm);
      c.push_back((i + k.first) % 3 == 0 ? -1 : 1);
    }
    energies.push_back(cm1);
    none.emplace_back(cm1.size(), 0);
    classes.push_back(c);
    vectors.push_back(kept_vectors(k));
  }
  for (int b = 0; b < 5; ++b) {
    plain.add(b, {energies[b], none[b], vectors[b]}, LineList::Vectors::borrowed, team);
    classed.add(b, {energies[b], classes[b], vectors[b]}, LineList::Vectors::borrowed, team);
  }
  std::size_t kept = 0, at = 0;
  for (const Line& l : plain.lines()) {
    if (classes[l.upper.block][l.upper.level] != classes[l.lower.block][l.lower.level]) continue;
    ++kept;
    ASSERT_LT(at, classed.lines().size());
    EXPECT_EQ(std::memcmp(&l, &classed.lines()[at++], sizeof(Line)), 0);
  }
  EXPECT_EQ(classed.lines().size(), kept);
  EXPECT_GT(kept, 500u);
  EXPECT_LT(kept, 1500u);
}

// The sum rule that holds in this basis. The final states of a block are a
// complete orthonormal basis of its space, so the strengths from one initial
// state summed over every final state of the block are the squared norm of the
// dipole's matrix (rotational factors times the vibrational matrices) applied
// to it (Parseval); summed over the three final J the 3j symbols' orthogonality
// leaves (2J + 1) times the squared norms of the body-frame components, each
// projected on the angular basis of the projection it lands in:
//   sum_f S(f <- i) = (2J + 1) sum_k [ |Z_k f_k|^2 + w_k (|X_(k-1)^T f_k|^2 + |X_k f_k|^2) ],
// w_0 = 1 (K = 0 reaches k = 1 from both sides), w_k = 1/2 for k >= 1 (the
// Wang pair's halves), no X_(k-1) at k = 0. The textbook rule, (2J + 1)
// <i|mu^2|i>, holds only to the closure of the truncated angular basis:
// mu_x phi^k lies in block k + 1's span but not in block k - 1's, and
// mu_z phi^k not in block k's, so the projections lose norm (Bessel). The sums
// stay below (2J + 1) times the grid's <mu_z^2 + mu_x^2> (which, the Gauss
// rule's error being of one sign for these polynomials, is at least the exact
// integral), here by up to 8 %.
void DipoleFixture::line_strengths_from_one_state_sum_to_the_dipoles_norm_in_the_basis() {
  struct Initial {
    Key block;
    std::vector<Key> finals;  // the blocks the rules allow: every final J
  };
  const Initial initials[] = {{{0, 0}, {{1, 0}}}, {{1, 0}, {{0, 0}, {1, 1}, {2, 0}}}, {{1, 1}, {{1, 0}, {2, 1}}}};
  const int G = kGrid.nr * kGrid.nr, n = kGrid.n;
  parallel::ThreadTeam team(3);
  TransitionMoments moments(*dipole_);
  for (const Initial& init : initials) {
    const BlockId a{init.block.first, init.block.second};
    const test::Eigen& ea = eigen_.at(init.block);
    const std::vector<std::span<const double>> initial = kept_vectors(init.block);
    std::vector<double> sum(initial.size(), 0.0);
    for (const Key& f : init.finals) {
      const BlockId b{f.first, f.second};
      const test::Eigen& eb = eigen_.at(f);
      const std::vector<std::span<const double>> finals = consecutive_states(eb.vectors, eb.dim);
      std::vector<double> T(initial.size() * finals.size());
      moments.compute(rotational_factors(a, b), {a, initial}, {b, finals}, T, team);
      for (std::size_t i = 0; i < initial.size(); ++i)
        for (std::size_t t = 0; t < finals.size(); ++t) sum[i] += line_strength(T[i * finals.size() + t], a.J, b.J);
    }
    for (std::size_t i = 0; i < initial.size(); ++i) {
      const double* c = ea.vectors.data() + i * ea.dim;
      double norm = 0.0, mu2 = 0.0;
      for (int k = a.kmin; k <= a.J; ++k) {
        const double w = k == 0 ? 1.0 : 0.5;
        for (int g = 0; g < G; ++g) {
          const double* f = c + (static_cast<std::size_t>(k - a.kmin) * G + g) * n;
          const int r1 = g / kGrid.nr, r2 = g % kGrid.nr;
          // Z_k f, X_k f (into k + 1), X_(k-1)^T f (into k - 1).
          for (int p = 0; p < n; ++p) {
            double z = 0.0, up = 0.0, down = 0.0;
            for (int q = 0; q < n; ++q) {
              z += dipole_->z(k, r1, r2)[p * n + q] * f[q];
              up += dipole_->x(k, r1, r2)[p * n + q] * f[q];
              if (k > 0) down += dipole_->x(k - 1, r1, r2)[q * n + p] * f[q];
            }
            norm += z * z + w * (up * up + down * down);
          }
          // <mu_z^2 + mu_x^2> on the grid (the charge model's mu_x^2 through X's
          // own rows: (q/alpha) R1 sqrt(1 - x^2) at the points).
          const double qa = 0.34932128647248351 / dipole::kDebye, R1 = r1_[r1], R2 = r2_[r2];
          for (int p = 0; p < n; ++p) {
            const double x = dipole_->points(k)[p];
            const double mz = qa * (R1 * x + R2), mx2 = qa * qa * R1 * R1 * (1.0 - x * x);
            mu2 += f[p] * f[p] * (mz * mz + mx2);
          }
        }
      }
      const double rule = (2 * a.J + 1) * norm;
      EXPECT_NEAR(sum[i], rule, 1e-11 * rule) << a.J << a.kmin << " state " << i;
      EXPECT_LE(sum[i], (2 * a.J + 1) * mu2 * (1.0 + 1e-12)) << a.J << a.kmin << " state " << i;
      EXPECT_GE(sum[i], 0.9 * (2 * a.J + 1) * mu2) << a.J << a.kmin << " state " << i;
    }
  }
}

TEST_F(DipoleFixture, LineListOfTheBlocksAsTheyArriveAndTheSumRule) {
  {
    SCOPED_TRACE("every line once, the selections, the blocks held");
    line_list_finds_every_line_once_as_the_blocks_arrive();
  }
  {
    SCOPED_TRACE("the exchange classes apart");
    line_list_keeps_the_exchange_classes_apart();
  }
  {
    SCOPED_TRACE("the sum rule");
    line_strengths_from_one_state_sum_to_the_dipoles_norm_in_the_basis();
  }
}

}  // namespace
}  // namespace wexla::linelist
