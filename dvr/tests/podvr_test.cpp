#include "dvr/podvr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "common/fatal.h"
#include "dvr/kinet.h"
#include "dvr/tql.h"
#include "potential/bdata.h"
#include "potential/poth2o.h"
#include "tests/support/jacobi.h"

namespace wexla {
namespace {

constexpr double kAmu = 1822.887427;
constexpr double kPi = 3.141592653589793;
constexpr double kEv = 27.211999893188477;
constexpr int kNo = kOptimizedPoints;

struct Builder {
  std::string name;
  std::function<void(int, OptimizedGrid&, LineSink&)> build;  // a = -1, b = 1, qfix = 0, xmass = 1 amu
  std::function<double(double)> potential;                    // reference potential at a point
  std::string label;
};

const std::vector<Builder>& builders() {
  static const std::vector<Builder> all = {
      {"wexla1", [](int n, OptimizedGrid& g, LineSink& log) { wexla1(n, -1.0, 1.0, 0.0, g, kAmu, log); },
       [](double q) { return v(q, 0.0); }, " xrad1"},
      {"wexla2", [](int n, OptimizedGrid& g, LineSink& log) { wexla2(n, -1.0, 1.0, 0.0, g, kAmu, log); },
       [](double q) { return v(0.0, q); }, " xrad2"},
      {"wexla3", [](int n, OptimizedGrid& g, LineSink& log) { wexla3(n, -1.0, 1.0, 7.0, 8.0, g, kAmu, log); },
       [](double) { return 0.0; }, " xrad3"},
  };
  return all;
}

struct BuildResult {
  std::unique_ptr<OptimizedGrid> grid = std::make_unique<OptimizedGrid>();
  std::vector<std::string> lines;
};

BuildResult build_grid(const Builder& b, int n) {
  complete_bdata();  // the builders read bdata.pi and bdata.autocm
  BuildResult r;
  StringSink log;
  b.build(n, *r.grid, log);
  r.lines = std::move(log.lines);
  return r;
}

// The numbers of a free-format line after its leading text (if any).
std::vector<double> numbers(const std::string& line, const std::string& label = "") {
  EXPECT_EQ(line.rfind(" " + label + " ", 0), 0u) << line;
  std::vector<double> out;
  const char* p = line.c_str() + 1 + label.size();
  for (char* end = nullptr;; p = end) {
    const double value = std::strtod(p, &end);
    if (end == p) break;
    out.push_back(value);
  }
  EXPECT_EQ(*p, '\0') << "unparsed rest: " << p;
  return out;
}

// The primitive points, as kinet lays them.
std::vector<double> primitive_points(int n) {
  std::vector<double> t(static_cast<std::size_t>(n) * n), x(n);
  kinet(n, -1.0, 1.0, n, t, x, kAmu);
  return x;
}

// Full symmetric matrix tdvr + diag(V(xdvr)), column-major.
std::vector<double> dvr_hamiltonian(const Builder& b, const OptimizedGrid& g) {
  std::vector<double> h(g.tdvr.begin(), g.tdvr.end());
  for (int q = 0; q < kNo; ++q) h[q + kNo * q] += b.potential(g.xdvr[q]);
  return h;
}

TEST(Builders, OutOfRangeSizesStopBeforeAnyOutput) {
  struct Case {
    int n;
    const char* line;
  };
  const Case cases[] = {{69, "STOP  erro: nr1 must less than npd"},
                        {0, "STOP  erro: nr1 must less than npd"},
                        {301, "STOP  error: nwexla must greater than npd"},
                        {100000, "STOP  error: nwexla must greater than npd"}};
  complete_bdata();  // the builders read bdata.pi and bdata.autocm
  for (const Builder& b : builders()) {
    for (const Case& c : cases) {
      SCOPED_TRACE(b.name + " n = " + std::to_string(c.n));
      auto grid = std::make_unique<OptimizedGrid>();
      grid->xdvr.fill(-5.0);
      StringSink log;
      try {
        b.build(c.n, *grid, log);
        ADD_FAILURE() << "no stop";
      } catch (const Fatal& f) {
        EXPECT_EQ(f.line(), c.line);
        EXPECT_EQ(f.status(), kStopStatus);
      }
      EXPECT_TRUE(log.lines.empty());
      EXPECT_EQ(grid->xdvr[0], -5.0);
    }
  }
}

// Everything a caller relies on, at both ends of the accepted range and at the
// size of the run.
TEST(Builders, OutputsAndLogHoldTheirPromises) {
  for (const Builder& b : builders()) {
    for (int n : {70, 200, 300}) {
      SCOPED_TRACE(b.name + " n = " + std::to_string(n));
      const BuildResult r = build_grid(b, n);
      const OptimizedGrid& g = *r.grid;
      const std::vector<double> x = primitive_points(n);
      ASSERT_EQ(r.lines.size(), static_cast<std::size_t>(n + 2));

      for (int i = 1; i <= n; ++i) {
        const std::vector<double> f = numbers(r.lines[i - 1]);
        ASSERT_EQ(f.size(), 3u) << r.lines[i - 1];
        EXPECT_EQ(f[0], i);
        EXPECT_EQ(f[1], x[i - 1]);
        EXPECT_EQ(f[2], b.potential(x[i - 1]) * kEv) << r.lines[i - 1];
      }
      const std::vector<double> dd = numbers(r.lines[n], " dd");
      ASSERT_EQ(dd.size(), 10u);
      for (int k = 0; k < 10; ++k) EXPECT_EQ(dd[k], g.evib[k] * 219474.64) << k;
      const std::vector<double> points = numbers(r.lines[n + 1], b.label);
      ASSERT_EQ(points.size(), static_cast<std::size_t>(kNo));
      for (int q = 0; q < kNo; ++q) EXPECT_EQ(points[q], g.xdvr[q]) << q;

      for (int k = 1; k < kNo; ++k) EXPECT_LE(g.evib[k - 1], g.evib[k]) << k;
      // With n = 70 the contraction keeps the whole space: the points are the
      // primitive points themselves, to the accuracy of the eigensolver.
      const double slack = 1e-13;
      EXPECT_GE(g.xdvr[0], x[0] - slack) << (g.xdvr[0] - x[0]);
      EXPECT_LE(g.xdvr[kNo - 1], x[n - 1] + slack) << (g.xdvr[kNo - 1] - x[n - 1]);
      for (int q = 1; q < kNo; ++q) EXPECT_LT(g.xdvr[q - 1], g.xdvr[q]) << q;
      for (int i = 0; i < kNo; ++i)
        for (int j = 0; j < i; ++j) ASSERT_EQ(g.tdvr[i + kNo * j], g.tdvr[j + kNo * i]) << i << "," << j;
      for (int p = 0; p < kNo; ++p) {
        double s = 0.0;
        for (int q = 0; q < kNo; ++q) s += g.wvib[p + kNo * q] * g.wvib[p + kNo * q];
        EXPECT_NEAR(s, 1.0, 1e-14) << "row " << p + 1;
      }
    }
  }
}

// W is not an output, but its first row is the ground state of the DVR
// Hamiltonian tdvr + diag(V(xdvr)) (for wexla3 of tdvr alone): after the sign
// rule its components share the signs of wvib(1, .). Components too small for
// their sign to mean anything are skipped.
TEST(Builders, SignRuleAlignsTheTransformationWithTheEigenfunctions) {
  for (const Builder& b : builders()) {
    SCOPED_TRACE(b.name);
    const BuildResult r = build_grid(b, 200);
    const OptimizedGrid& g = *r.grid;
    const testing::DenseEigen h = testing::jacobi_eigen(dvr_hamiltonian(b, g), kNo);
    double overlap = 0.0;
    for (int q = 0; q < kNo; ++q) overlap += h.vectors[q] * g.wvib[kNo * q];
    const double global = overlap > 0.0 ? 1.0 : -1.0;
    int compared = 0;
    for (int q = 0; q < kNo; ++q) {
      if (std::fabs(g.wvib[kNo * q]) < 1e-6) continue;
      ++compared;
      EXPECT_GT(global * h.vectors[q] * g.wvib[kNo * q], 0.0) << "point " << q + 1;
    }
    EXPECT_GT(compared, 20);
  }
}

TEST(Builders, ZeroPotentialGivesTheBoxLevelsOnTheOptimizedPoints) {
  const Builder& b = builders()[2];
  const BuildResult r = build_grid(b, 200);
  for (int i = 0; i < 200; ++i) {
    const std::string& line = r.lines[i];
    EXPECT_EQ(line.substr(line.size() - 4), " 0.0") << line;
  }
  std::vector<double> t(r.grid->tdvr.begin(), r.grid->tdvr.end()), d(kNo), e(kNo);
  tql(kNo, kNo, t, d, e);
  for (int k = 1; k <= kNo; ++k) {
    const double box = (k * kPi / 2.0) * (k * kPi / 2.0) / (2.0 * kAmu);
    EXPECT_NEAR(d[k - 1], box, 1e-11 * box) << "level " << k;
    EXPECT_NEAR(r.grid->evib[k - 1], box, 1e-11 * box) << "level " << k;
  }
}

// The run's grids against an independent computation: H = T + V on the 200
// primitive points diagonalised by Jacobi rotations, X in its 70 lowest
// eigenvectors diagonalised likewise. Then the contraction itself: the DVR
// Hamiltonian tdvr + diag(V(xdvr)) has the lowest reference levels.
TEST(Builders, WaterGridsAgreeWithAnIndependentComputation) {
  const int n = 200;
  for (const Builder& b : {builders()[0], builders()[1]}) {
    SCOPED_TRACE(b.name);
    const BuildResult r = build_grid(b, n);
    const OptimizedGrid& g = *r.grid;

    std::vector<double> h(static_cast<std::size_t>(n) * n), x(n);
    kinet(n, -1.0, 1.0, n, h, x, kAmu);
    for (int i = 0; i < n; ++i) h[i + n * i] += b.potential(x[i]);
    const testing::DenseEigen ref = testing::jacobi_eigen(h, n);
    for (int k = 0; k < 10; ++k) EXPECT_NEAR(g.evib[k], ref.values[k], 1e-10 * ref.values[k]) << "level " << k + 1;

    std::vector<double> pos(kNo * kNo);
    for (int k = 0; k < kNo; ++k)
      for (int m = 0; m < kNo; ++m) {
        double s = 0.0;
        for (int l = 0; l < n; ++l) s += ref.vectors[l + n * m] * x[l] * ref.vectors[l + n * k];
        pos[m + kNo * k] = s;
      }
    const testing::DenseEigen points = testing::jacobi_eigen(pos, kNo);
    for (int q = 0; q < kNo; ++q) EXPECT_NEAR(g.xdvr[q], points.values[q], 1e-10) << "point " << q + 1;

    const testing::DenseEigen dvr = testing::jacobi_eigen(dvr_hamiltonian(b, g), kNo);
    for (int k = 0; k < 10; ++k) EXPECT_NEAR(dvr.values[k], g.evib[k], 1e-8 * g.evib[k]) << "level " << k + 1;
  }
}

// The work storage is reused: a large call in between must not change what a
// small call computes.
TEST(Builders, NoValueIsCarriedFromOneCallToTheNext) {
  for (const Builder& b : builders()) {
    SCOPED_TRACE(b.name);
    const BuildResult first = build_grid(b, 70);
    build_grid(b, 300);
    const BuildResult again = build_grid(b, 70);
    EXPECT_EQ(first.lines, again.lines);
    EXPECT_EQ(first.grid->wvib, again.grid->wvib);
    EXPECT_EQ(first.grid->evib, again.grid->evib);
    EXPECT_EQ(first.grid->tdvr, again.grid->tdvr);
    EXPECT_EQ(first.grid->xdvr, again.grid->xdvr);
  }
}

}  // namespace
}  // namespace wexla
