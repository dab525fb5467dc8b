// The builder variant with the reference potential as an argument and any
// number of optimized points.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "common/fatal.h"
#include "dvr/podvr.h"
#include "potential/bdata.h"
#include "potential/poth2o.h"
#include "tests/support/jacobi.h"

namespace wexla {
namespace {

constexpr double kAmu = 1822.887427;
constexpr int kLd = kOptimizedPoints;

template <class A>
bool same_bits(const A& a, const A& b) {
  return std::memcmp(a.data(), b.data(), sizeof(a)) == 0;
}

TEST(BuildOptimizedGrid, WithSeventyPointsAndTheStretchPotentialGivesTheBitsOfWexla1) {
  complete_bdata();  // the builders read bdata.pi and bdata.autocm
  const auto fixed = std::make_unique<OptimizedGrid>();
  const auto variant = std::make_unique<OptimizedGrid>();
  StringSink fixed_log, variant_log;
  wexla1(200, -1.0, 1.0, 0.0, *fixed, kAmu, fixed_log);
  build_optimized_grid(
      200, -1.0, 1.0, kOptimizedPoints, [](double q) { return v(q, 0.0); }, *variant, kAmu, &variant_log);
  EXPECT_TRUE(same_bits(fixed->wvib, variant->wvib));
  EXPECT_TRUE(same_bits(fixed->evib, variant->evib));
  EXPECT_TRUE(same_bits(fixed->tdvr, variant->tdvr));
  EXPECT_TRUE(same_bits(fixed->xdvr, variant->xdvr));
  ASSERT_EQ(fixed_log.lines.size(), variant_log.lines.size());
  for (std::size_t n = 0; n + 1 < fixed_log.lines.size(); ++n) EXPECT_EQ(fixed_log.lines[n], variant_log.lines[n]);
  // Only the label differs.
  std::string points = fixed_log.lines.back();
  points.erase(points.find("xrad1") + 4, 1);
  EXPECT_EQ(variant_log.lines.back(), points);
}

// A harmonic reference: the optimized grid's Hamiltonian, tdvr + diag V(xdvr),
// reproduces the lowest reference levels; the unused parts of the grid are zero.
struct Size {
  int n;
  int nopt;
  int exact_levels;  // levels compared
  double tolerance;  // relative
};
// nopt = n is no contraction at all: the levels are those of the primitive grid.
const Size kSizes[] = {{60, 2, 1, 1e-13}, {60, 12, 6, 1e-11}, {120, 30, 8, 1e-10}, {40, 40, 20, 1e-12}};

TEST(BuildOptimizedGrid, HarmonicReferenceLevelsOnAnyNumberOfPoints) {
  complete_bdata();  // the builders read bdata.pi and bdata.autocm
  const double mass = 1837.0, omega = 0.02;
  const auto harmonic = [&](double x) { return 0.5 * mass * omega * omega * (x - 1.8) * (x - 1.8); };
  for (const Size& s : kSizes) {
    const auto grid = std::make_unique<OptimizedGrid>();
    build_optimized_grid(s.n, 0.8, 2.8, s.nopt, harmonic, *grid, mass);
    std::vector<double> h(static_cast<std::size_t>(s.nopt) * s.nopt);
    for (int j = 0; j < s.nopt; ++j)
      for (int i = 0; i < s.nopt; ++i) {
        h[i + s.nopt * j] = grid->tdvr[i + kLd * j];
        EXPECT_EQ(grid->tdvr[i + kLd * j], grid->tdvr[j + kLd * i]);
      }
    for (int i = 0; i < s.nopt; ++i) h[i * (s.nopt + 1)] += harmonic(grid->xdvr[i]);
    const testing::DenseEigen e = testing::jacobi_eigen(h, s.nopt);
    for (int k = 0; k < s.exact_levels; ++k) {
      EXPECT_NEAR(e.values[k], grid->evib[k], s.tolerance * grid->evib[k]) << "nopt " << s.nopt << " level " << k;
      // The primitive grid itself: oscillator levels, well inside the box.
      if (k < 5) {
        EXPECT_NEAR(grid->evib[k], omega * (k + 0.5), 1e-9 * omega * (k + 0.5)) << "level " << k;
      }
    }
    for (int i = 1; i < s.nopt; ++i) EXPECT_LT(grid->xdvr[i - 1], grid->xdvr[i]);
    for (int i = s.nopt; i < kLd; ++i) {
      EXPECT_EQ(grid->xdvr[i], 0.0);
      EXPECT_EQ(grid->evib[i], 0.0);
      for (int j = 0; j < kLd; ++j) EXPECT_EQ(grid->tdvr[i + kLd * j], 0.0);
    }
  }
}

// The quadrature weights: the sine grid's spacing without contraction;
// integrals of smooth functions where the reference levels live with it (the
// norms of the two lowest oscillator densities); no other output changed by
// asking for them.
TEST(BuildOptimizedGrid, WeightsIntegrateWhereTheReferenceStatesLive) {
  complete_bdata();  // the builders read bdata.pi and bdata.autocm
  const double mass = 1837.0, omega = 0.02, centre = 1.8;
  const auto harmonic = [&](double x) { return 0.5 * mass * omega * omega * (x - centre) * (x - centre); };
  const double a = 0.4, b = 3.2;  // wide: the ground function vanishes at the outer points
  const auto plain = std::make_unique<OptimizedGrid>();
  const auto grid = std::make_unique<OptimizedGrid>();
  for (const Size& s : {Size{60, 60, 0, 1e-11}, Size{150, 30, 0, 1e-10}, Size{120, 12, 0, 1e-10}}) {
    SCOPED_TRACE(::testing::Message() << s.n << " -> " << s.nopt);
    std::vector<double> w(static_cast<std::size_t>(s.nopt));
    build_optimized_grid(s.n, a, b, s.nopt, harmonic, *plain, mass);
    build_optimized_grid(s.n, a, b, s.nopt, harmonic, *grid, mass, nullptr, w);
    EXPECT_TRUE(same_bits(plain->wvib, grid->wvib));
    EXPECT_TRUE(same_bits(plain->tdvr, grid->tdvr));
    EXPECT_TRUE(same_bits(plain->xdvr, grid->xdvr));
    if (s.n == s.nopt) {
      for (const double wq : w) EXPECT_NEAR(wq, (b - a) / (s.n + 1), 1e-9 * (b - a) / (s.n + 1));
    }
    // A Gaussian of the ground state's width and one of the first excited
    // state's density: sqrt(pi) width, pi^(-1/2) width * 1/2.
    const double width = 1.0 / std::sqrt(mass * omega);
    double gauss = 0, excited = 0;
    for (int q = 0; q < s.nopt; ++q) {
      const double y = (grid->xdvr[q] - centre) / width;
      gauss += w[q] * std::exp(-y * y);
      excited += w[q] * (2.0 * y * y) * std::exp(-y * y);
    }
    // Far out, where the ground function vanishes, each weight is still
    // about the local spacing of the points.
    for (int q = 1; q + 1 < s.nopt; ++q) {
      const double spacing = 0.5 * (grid->xdvr[q + 1] - grid->xdvr[q - 1]);
      EXPECT_NEAR(w[q] / spacing, 1.0, 0.25) << q;
    }
    EXPECT_NEAR(gauss, std::sqrt(std::numbers::pi) * width, s.tolerance * width);
    EXPECT_NEAR(excited, std::sqrt(std::numbers::pi) * width, s.tolerance * width);
  }
}

TEST(BuildOptimizedGrid, OutOfRangeSizesStopWithoutOutput) {
  complete_bdata();  // the builders read bdata.pi and bdata.autocm
  struct Bad {
    int n, nopt;
    const char* message;
  };
  const Bad cases[] = {{50, 1, "STOP  error: nopt out of range"},
                       {50, 71, "STOP  error: nopt out of range"},
                       {20, 21, "STOP  erro: nr1 must less than npd"},
                       {301, 30, "STOP  error: nwexla must greater than npd"}};
  for (const Bad& c : cases) {
    const auto grid = std::make_unique<OptimizedGrid>();
    StringSink log;
    try {
      build_optimized_grid(
          c.n, 0.0, 1.0, c.nopt, [](double) { return 0.0; }, *grid, kAmu, &log);
      ADD_FAILURE() << "n " << c.n << " nopt " << c.nopt << " accepted";
    } catch (const Fatal& f) {
      EXPECT_EQ(f.line(), c.message);
    }
    EXPECT_TRUE(log.lines.empty());
  }
}

}  // namespace
}  // namespace wexla
