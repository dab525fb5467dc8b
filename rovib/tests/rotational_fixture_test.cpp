// The rotational blocks of water for J = 1 and 2, both parities, on a small
// primitive grid (8 sine points in R1 and R2, 8 angular points per block),
// against an independent calculation that lists the grid's definition, sample
// matrix elements, the traces and every eigenvalue of the four matrices. The
// definition is checked first (points, g, kinetic matrices, couplings, the
// potential at each block's own points), so that a fault in the pieces shows as
// such before any eigenvalue is compared.
//
// Phase: the independent calculation takes every angular point function with a
// positive first coefficient; angheg makes each positive at its own point, so
// block k's functions differ by (-1)^k and every coupling element, and every
// matrix element between neighbouring blocks, has the opposite sign. No
// eigenvalue depends on it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "potential/radau.h"
#include "rovib/tests/rotational_support.h"

namespace wexla::rovib {
namespace {

constexpr int kNr = 8, kN = 8;
constexpr double kA = 1.0, kB = 3.4;
constexpr double kCeiling = 1.0;
// The angular kinetic matrices and couplings: gsleg's point functions are
// eigenvectors that the eigensolver converges to 1e-12 of the norm of the
// matrix of x (orthonormal to rounding, but turned by up to ~1e-12 within
// neighbouring pairs), so t_k (elements up to ~100) and the couplings agree to
// some 1e-11, not to rounding. The matrix elements they enter carry a factor g
// of about 1e-4 hartree, so the eigenvalues move by ~1e-15 hartree.
constexpr double kAngularTolerance = 1e-10;
constexpr double kTolerance = 1e-11;  // eigenvalues, hartree

std::vector<std::string> fixture_lines() {
  std::ifstream in(std::string(ROVIB_TEST_DATA) + "/rot_sine_8x8x8_J1J2.txt");
  EXPECT_TRUE(in.good()) << "fixture rot_sine_8x8x8_J1J2.txt missing";
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The header lines after the first one containing `marker`, up to a line that
// is "#" alone or starts a new heading, with the leading "#" removed.
std::vector<std::string> section(const std::vector<std::string>& lines, const std::string& marker) {
  std::vector<std::string> out;
  auto it = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(marker) != l.npos; });
  EXPECT_NE(it, lines.end()) << "no '" << marker << "' in the fixture";
  for (++it; it != lines.end() && it->size() > 1 && (*it)[0] == '#' && std::isspace((*it)[1]) && it->size() > 4 &&
             (*it)[2] == ' ';
       ++it)
    out.push_back(it->substr(1));
  return out;
}

RotationalBasis fixture_basis(int J, int p) {
  return test::sine_basis(Masses::water(), test::SineGrid{kNr, kA, kB, kNr, kA, kB, kN}, J, p, kCeiling);
}

// The four matrices: (J, kmin) with kmin from the parity flag p.
struct Matrix {
  int J, kmin, p;
};
const Matrix kMatrices[] = {{1, 0, 1}, {1, 1, 0}, {2, 0, 0}, {2, 1, 1}};

TEST(RotationalFixture, GridDefinitionMatches) {
  const std::vector<std::string> lines = fixture_lines();
  const RotationalBasis b = fixture_basis(2, 0);  // blocks k = 0, 1, 2
  ASSERT_EQ(b.kmin(), 0);

  // Radial: i, R_i, g_i, T(i, i), T(1, i); the same grid and mass for R1 and R2.
  const std::vector<std::string> radial = section(lines, "i  R_i (bohr)");
  ASSERT_EQ(radial.size(), static_cast<std::size_t>(kNr));
  for (const std::string& row : radial) {
    std::istringstream f(row);
    int i = 0;
    double r = 0, g = 0, tii = 0, t1i = 0;
    f >> i >> r >> g >> tii >> t1i;
    const int at = i - 1;
    EXPECT_NEAR(b.r1()[at], r, 1e-15) << "R1 " << i;
    EXPECT_NEAR(b.r2()[at], r, 1e-15) << "R2 " << i;
    EXPECT_NEAR(b.g1()[at], g, 1e-15 * g) << "g1 " << i;
    EXPECT_NEAR(b.g2()[at], g, 1e-15 * g) << "g2 " << i;
    EXPECT_NEAR(b.t1()[at * (kNr + 1)], tii, 1e-15) << "T1 " << i;
    EXPECT_NEAR(b.t2()[kNr * at], t1i, 1e-15) << "T2(1, i) " << i;
  }

  // Angular, per block: j, x_j, u(1, j), u(n, j), t_k(j, j); then three
  // off-diagonal elements of t_k.
  for (int k = 0; k <= 2; ++k) {
    const std::vector<std::string> rows = section(lines, "  k = " + std::to_string(k) + ":");
    ASSERT_GE(rows.size(), static_cast<std::size_t>(kN + 2)) << "block " << k;
    const auto x = b.angular().x(k), t = b.angular().t(k);
    for (int r = 1; r <= kN; ++r) {
      std::istringstream f(rows[r]);
      int j = 0;
      double xj = 0, u1 = 0, un = 0, tjj = 0;
      f >> j >> xj >> u1 >> un >> tjj;
      EXPECT_NEAR(x[j - 1], xj, 1e-14) << "x block " << k << " point " << j;
      EXPECT_NEAR(t[(j - 1) * (kN + 1)], tjj, kAngularTolerance) << "t block " << k << " point " << j;
    }
    // t_k(i,j) = value, three times.
    const std::vector<std::string> w = test::words(rows[kN + 1]);
    int found = 0;
    for (std::size_t at = 0; at + 3 < w.size(); ++at) {
      if (w[at] != "t_k") continue;
      const int i = std::stoi(w[at + 1]), j = std::stoi(w[at + 2]);
      EXPECT_NEAR(t[(i - 1) + kN * (j - 1)], std::stod(w[at + 3]), kAngularTolerance)
          << "t block " << k << " " << i << "," << j;
      ++found;
    }
    EXPECT_EQ(found, 3) << "block " << k;
  }

  // Couplings: "cp for J = 1, k = 0 -> 1: cp(1,1) = ... cp(1,2) = ...",
  // opposite phase.
  int checked = 0;
  for (const std::string& line : lines) {
    const std::vector<std::string> w = test::words(line);
    if (w.size() < 9 || w[1] != "cp" || w[2] != "for") continue;
    const int J = std::stoi(w[4]), k = std::stoi(w[6]);
    const RotationalBasis bj = J == 2 ? fixture_basis(2, 0) : fixture_basis(1, 1);
    const auto up = bj.angular().up(k);
    for (std::size_t at = 9; at + 3 < w.size(); ++at) {
      if (w[at] != "cp") continue;
      const int i = std::stoi(w[at + 1]), ip = std::stoi(w[at + 2]);
      EXPECT_NEAR(up[(i - 1) + kN * (ip - 1)], -std::stod(w[at + 3]), kAngularTolerance) << "J " << J << " k " << k;
      ++checked;
    }
  }
  EXPECT_EQ(checked, 15);

  // Potential at block k's own points: k i1 i2 a R1 R2 x -> r1 r2 cos -> Vs V.
  const std::vector<std::string> samples = section(lines, "k i1 i2 a  R1 R2 x");
  ASSERT_FALSE(samples.empty());
  for (const std::string& row : samples) {
    std::istringstream f(row);
    int k = 0, i1 = 0, i2 = 0, a = 0;
    double R1 = 0, R2 = 0, x = 0, r1 = 0, r2 = 0, cb = 0, raw = 0, capped = 0;
    std::string arrow;
    f >> k >> i1 >> i2 >> a >> R1 >> R2 >> x >> arrow >> r1 >> r2 >> cb >> arrow >> raw >> capped;
    const BondCoords bond = radtobond(R1, R2, x, Masses::water().electron());
    EXPECT_NEAR(bond.r1, r1, 1e-14 * r1) << row;
    EXPECT_NEAR(bond.r2, r2, 1e-14 * r2) << row;
    EXPECT_NEAR(bond.cb, cb, 1e-14) << row;
    const double v = b.v(k)[((i1 - 1) * kNr + (i2 - 1)) * kN + (a - 1)];
    EXPECT_NEAR(v, capped, std::max(1e-12 * capped, 1e-15)) << row;
  }
}

TEST(RotationalFixture, TracesAndSampleElementsMatch) {
  const std::vector<std::string> lines = fixture_lines();
  std::map<std::pair<int, int>, std::vector<double>> dense;
  std::map<std::pair<int, int>, int> dims;
  for (const Matrix& m : kMatrices) {
    const RotationalBasis b = fixture_basis(m.J, m.p);
    ASSERT_EQ(b.kmin(), m.kmin);
    dense[{m.J, m.kmin}] = test::dense_matrix(RotationalHamiltonian(b));
    dims[{m.J, m.kmin}] = b.dim();
  }
  // J kmin N trace.
  std::vector<std::string> traces = section(lines, "J  kmin  N      trace");
  traces.erase(std::find_if(traces.begin(), traces.end(),
                            [](const std::string& l) { return l.find("sample elements") != l.npos; }),
               traces.end());
  ASSERT_EQ(traces.size(), 4u);
  for (const std::string& row : traces) {
    std::istringstream f(row);
    int J = 0, kmin = 0, N = 0;
    double trace = 0;
    f >> J >> kmin >> N >> trace;
    ASSERT_EQ((dims[{J, kmin}]), N) << row;
    const std::vector<double>& h = dense[{J, kmin}];
    double sum = 0.0;
    for (int p = 0; p < N; ++p) sum += h[static_cast<std::size_t>(p) * (N + 1)];
    EXPECT_NEAR(sum, trace, 1e-12 * trace) << row;
  }
  // J kmin I I' (k i1 i2 a ; k' i1' i2' a') H(I, I'), 1-based flat indices in
  // the layout of the basis; the phase flips elements between blocks.
  const std::vector<std::string> elements = section(lines, "sample elements");
  ASSERT_GT(elements.size(), 20u);
  for (const std::string& row : elements) {
    std::istringstream f(row);
    int J = 0, kmin = 0, I = 0, Ip = 0, k = 0, kp = 0;
    std::string skip;
    f >> J >> kmin >> I >> Ip >> skip;
    k = std::stoi(skip.substr(1));
    f >> skip >> skip >> skip >> skip >> kp;
    const std::size_t close = row.find(')');
    ASSERT_NE(close, row.npos) << row;
    const double value = std::stod(row.substr(close + 1));
    const int N = dims[{J, kmin}];
    const double h = dense[{J, kmin}][static_cast<std::size_t>(Ip - 1) * N + (I - 1)];
    const double expected = k == kp ? value : -value;
    EXPECT_NEAR(h, expected, std::max(1e-12 * std::abs(value), 1e-15)) << row;
  }
  // The zero of the relative energies: the lowest level of the J = 0 block of
  // the same grid.
  const std::vector<double> j0 = test::spectrum(RotationalHamiltonian(fixture_basis(0, 0)));
  EXPECT_NEAR(j0.front(), 0.020145034926136899, kTolerance);
}

// Every eigenvalue of one matrix: one case per matrix, so that they run side
// by side.
class RotationalFixtureSpectrum : public ::testing::TestWithParam<Matrix> {};

TEST_P(RotationalFixtureSpectrum, EveryEigenvalueMatches) {
  const Matrix m = GetParam();
  std::vector<double> wanted;
  for (const std::string& line : fixture_lines()) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream f(line);
    int J = 0, kmin = 0, index = 0;
    double e = 0;
    f >> J >> kmin >> index >> e;
    if (J == m.J && kmin == m.kmin) wanted.push_back(e);
  }
  const RotationalBasis b = fixture_basis(m.J, m.p);
  const std::vector<double> found = test::spectrum(RotationalHamiltonian(b));
  ASSERT_EQ(found.size(), wanted.size());
  double worst = 0.0;
  for (std::size_t i = 0; i < found.size(); ++i) worst = std::max(worst, std::abs(found[i] - wanted[i]));
  EXPECT_LT(worst, kTolerance);
}

std::string matrix_name(const ::testing::TestParamInfo<Matrix>& param) {
  std::ostringstream name;
  name << "J" << param.param.J << "_kmin" << param.param.kmin;
  return name.str();
}

INSTANTIATE_TEST_SUITE_P(FourMatrices, RotationalFixtureSpectrum, ::testing::ValuesIn(kMatrices), matrix_name);

}  // namespace
}  // namespace wexla::rovib
