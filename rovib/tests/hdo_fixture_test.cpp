// HDO (atom 1 = D, atom 3 = H) at J = 0 on a small primitive grid with a grid
// per distance (10 sine points in R1 with the mass of D, 12 in R2 with the mass
// of H, 12 Gauss-Legendre points in x): every one of the 1440 eigenvalues of the
// full grid against an independent calculation, through the rotational path
// (one block k = 0: a molecule without exchange symmetry has no other J = 0
// block). The grid's definition is checked first: points, kinetic matrices,
// the bond geometry of sample points (the Radau transform with unequal
// masses), the potential there, matrix elements and the trace.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "potential/radau.h"
#include "rovib/tests/rotational_support.h"

namespace wexla::rovib {
namespace {

constexpr int kN1 = 10, kN2 = 12, kNx = 12;

std::vector<std::string> fixture_lines() {
  std::ifstream in(std::string(ROVIB_TEST_DATA) + "/hdo_sine_10x12x12.txt");
  EXPECT_TRUE(in.good()) << "fixture hdo_sine_10x12x12.txt missing";
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

const std::string& line_starting(const std::vector<std::string>& lines, const std::string& start) {
  static const std::string none;
  for (const std::string& l : lines)
    if (l.rfind(start, 0) == 0) return l;
  ADD_FAILURE() << "no line '" << start << "' in the fixture";
  return none;
}

std::vector<double> numbers_after(const std::string& line, const std::string& label) {
  std::istringstream f(line.substr(line.find(label) + label.size()));
  std::vector<double> out;
  for (double v; f >> v;) out.push_back(v);
  return out;
}

RotationalBasis hdo_basis() {
  return test::sine_basis(test::hdo(), test::SineGrid{kN1, 1.0, 3.2000000000000002, kN2, 1.0, 3.6000000000000001, kNx},
                          0, 0, 1.0);
}

TEST(HdoFixture, GridDefinitionMatches) {
  const std::vector<std::string> lines = fixture_lines();
  const RotationalBasis b = hdo_basis();
  ASSERT_EQ(b.blocks(), 1);
  ASSERT_EQ(b.dim(), kN1 * kN2 * kNx);
  const Masses m = test::hdo();
  EXPECT_EQ(m.m1(), 2.01410177812 * 1822.887427);
  EXPECT_NEAR(m.m1(), 3671.4808080332919, 1e-12);
  EXPECT_NEAR(m.m3(), 1837.1515795762746, 1e-12);

  const std::vector<double> r1 = numbers_after(line_starting(lines, "# R1 points:"), ":");
  const std::vector<double> r2 = numbers_after(line_starting(lines, "# R2 points:"), ":");
  const std::vector<double> x = numbers_after(line_starting(lines, "# x points:"), ":");
  ASSERT_EQ(r1.size(), static_cast<std::size_t>(kN1));
  ASSERT_EQ(r2.size(), static_cast<std::size_t>(kN2));
  ASSERT_EQ(x.size(), static_cast<std::size_t>(kNx));
  for (int i = 0; i < kN1; ++i) EXPECT_NEAR(b.r1()[i], r1[i], 2e-15) << "R1 " << i;
  for (int j = 0; j < kN2; ++j) EXPECT_NEAR(b.r2()[j], r2[j], 2e-15) << "R2 " << j;
  for (int a = 0; a < kNx; ++a) EXPECT_NEAR(b.angular().x(0)[a], x[a], 2e-15) << "x " << a;

  // T1[0,0] = ..., T1[0,1] = ..., T2[0,0], T2[0,1], T_ang[0,0], T_ang[0,1]. The
  // angular matrix from gsleg's point functions agrees to ~1e-11 (they are
  // eigenvectors converged to 1e-12 of the norm), the radial ones to rounding.
  std::vector<double> t;
  const std::vector<std::string> kinetic = test::words(line_starting(lines, "# T1[0,0]"));
  for (std::size_t at = 1; at + 3 < kinetic.size(); at += 4) t.push_back(std::stod(kinetic[at + 3]));
  ASSERT_EQ(t.size(), 6u);
  EXPECT_NEAR(b.t1()[0], t[0], 1e-17);
  EXPECT_NEAR(b.t1()[kN1], t[1], 1e-17);
  EXPECT_NEAR(b.t2()[0], t[2], 1e-17);
  EXPECT_NEAR(b.t2()[kN2], t[3], 1e-17);
  EXPECT_NEAR(b.angular().t(0)[0], t[4], 1e-10);
  EXPECT_NEAR(b.angular().t(0)[kNx], t[5], 1e-10);

  // V[i,j,k] = V hartree (raw V; r1 . r2 . cos theta .): the bond geometry
  // of the Radau point with HDO's masses, and the capped potential there.
  int samples = 0;
  for (const std::string& line : lines) {
    const std::vector<std::string> w = test::words(line);
    if (w.size() != 16 || w[1] != "V" || w[9] != "r1") continue;
    ++samples;
    const int i = std::stoi(w[2]), j = std::stoi(w[3]), a = std::stoi(w[4]);
    const BondCoords bond = radtobond(b.r1()[i], b.r2()[j], b.angular().x(0)[a], m.electron());
    EXPECT_NEAR(bond.r1, std::stod(w[10]), 1e-14) << line;
    EXPECT_NEAR(bond.r2, std::stod(w[12]), 1e-14) << line;
    EXPECT_NEAR(bond.cb, std::stod(w[15]), 1e-14) << line;
    const double v = std::stod(w[5]);
    EXPECT_NEAR(b.v(0)[(static_cast<std::size_t>(i) * kN2 + j) * kNx + a], v, 1e-13 * v) << line;
  }
  EXPECT_EQ(samples, 6);

  // capped points (raw V > 1): C of N; sum of V = S; trace(H) = T hartree.
  const std::vector<std::string> totals = test::words(line_starting(lines, "# capped points"));
  ASSERT_EQ(totals.size(), 18u);
  const auto v = b.v(0);
  EXPECT_EQ(std::count(v.begin(), v.end(), 1.0), std::stol(totals[7]));
  double sum = 0.0;
  for (double value : v) sum += value;
  EXPECT_NEAR(sum, std::stod(totals[13]), 1e-12 * sum);

  const RotationalHamiltonian h(b);
  const std::vector<double> dense = test::dense_matrix(h);
  double trace = 0.0;
  for (int p = 0; p < h.dim(); ++p) trace += dense[static_cast<std::size_t>(p) * (h.dim() + 1)];
  EXPECT_NEAR(trace, std::stod(totals[16]), 1e-12 * trace);
  // H[(i, j, k),(i', j', k')] (p = P, Q) = value.
  int elements = 0;
  for (const std::string& line : lines) {
    const std::vector<std::string> w = test::words(line);
    if (w.size() != 12 || w[1] != "H" || w[8] != "p") continue;
    ++elements;
    const std::size_t row = std::stoul(w[9]), col = std::stoul(w[10]);
    const double value = std::stod(w[11]);
    EXPECT_NEAR(dense[col * h.dim() + row], value, 1e-12 * std::abs(value)) << line;
  }
  EXPECT_EQ(elements, 5);
}

constexpr double kTolerance = 1e-12;  // hartree

TEST(HdoFixture, EveryEigenvalueMatches) {
  std::vector<double> expected;
  for (const std::string& line : fixture_lines()) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream f(line);
    int index = 0;
    double e = 0;
    f >> index >> e;
    expected.push_back(e);
  }
  const std::vector<double> found = test::spectrum(RotationalHamiltonian(hdo_basis()));
  ASSERT_EQ(found.size(), expected.size());
  double worst = 0.0;
  for (std::size_t i = 0; i < found.size(); ++i) worst = std::max(worst, std::abs(found[i] - expected[i]));
  EXPECT_LT(worst, kTolerance);
}

}  // namespace
}  // namespace wexla::rovib
