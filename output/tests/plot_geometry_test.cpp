// Zero contours between samples and the central range of a distribution.
#include "output/plot_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace wexla::output {
namespace {

struct Sampled {
  std::vector<double> xs, ys, values;
};

Sampled sample(std::vector<double> xs, std::vector<double> ys, const std::function<double(double, double)>& f) {
  Sampled s{std::move(xs), std::move(ys), {}};
  for (const double x : s.xs)
    for (const double y : s.ys) s.values.push_back(f(x, y));
  return s;
}

std::vector<double> uneven(double lo, double hi, int n) {
  std::vector<double> v;
  for (int i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / (n - 1);
    v.push_back(lo + (hi - lo) * t * (0.7 + 0.3 * t));  // denser at the low end, as a potential-optimized grid
  }
  return v;
}

TEST(ZeroContour, CrossesBetweenTheSamplesWhereTheFunctionVanishes) {
  struct Case {
    const char* what;
    std::function<double(double, double)> f;
    std::function<double(double, double)> distance;  // of a point from the true zero set
    double tolerance;
    double length;  // of the zero set inside the box, 0: not checked
  };
  const std::vector<Case> cases = {
      {"a plane: exact between the samples", [](double x, double) { return x - 0.37; },
       [](double x, double) { return std::fabs(x - 0.37); }, 1e-12, 2.0},
      {"a tilted plane", [](double x, double y) { return 2 * x - y - 0.1; },
       [](double x, double y) { return std::fabs(2 * x - y - 0.1) / std::sqrt(5.0); }, 1e-12, 0},
      {"a circle", [](double x, double y) { return x * x + y * y - 0.5; },
       [](double x, double y) { return std::fabs(std::hypot(x, y) - std::sqrt(0.5)); }, 0.01,
       2 * std::numbers::pi * std::sqrt(0.5)},
      // A B2 state on the grid's diagonal: exactly 0 at the samples of the node.
      {"zeros on the samples", [](double x, double y) { return x - y; },
       [](double x, double y) { return std::fabs(x - y) / std::sqrt(2.0); }, 1e-12, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const bool diagonal = std::string(c.what) == "zeros on the samples";
    const Sampled s = diagonal ? sample(uneven(-1, 1, 23), uneven(-1, 1, 23), c.f)
                               : sample(uneven(-1, 1, 23), uneven(-1, 1, 19), c.f);
    const std::vector<Segment> segments = zero_contour(s.xs, s.ys, s.values, 0.0);
    ASSERT_FALSE(segments.empty());
    double length = 0;
    for (const Segment& g : segments) {
      EXPECT_LE(c.distance(g.x0, g.y0), c.tolerance) << g.x0 << " " << g.y0;
      EXPECT_LE(c.distance(g.x1, g.y1), c.tolerance) << g.x1 << " " << g.y1;
      length += std::hypot(g.x1 - g.x0, g.y1 - g.y0);
    }
    if (c.length > 0) {
      EXPECT_NEAR(length, c.length, 0.01 * c.length);
    }
  }
}

TEST(ZeroContour, SaddlesPairTheCrossingsAndNoiseIsSkipped) {
  // One square, corners (0,0) + (1,0) - (1,1) + (0,1) -, mean of the sign
  // of (0,0): the contour cuts off the corners (1,0) and (0,1).
  const std::vector<double> xs = {0, 1}, ys = {0, 1};
  const std::vector<double> saddle = {1.0, -1.0, -1.0, 1.5};  // [a * 2 + b]: (0,0) (0,1) (1,0) (1,1)
  const std::vector<Segment> s = zero_contour(xs, ys, saddle, 0.0);
  ASSERT_EQ(s.size(), 2u);
  for (const Segment& g : s) {
    // Each segment joins two edges at one negative corner: both ends within a
    // unit of it in the city-block distance.
    const bool near_10 = std::fabs(g.x0 - 1) + std::fabs(g.y0) <= 1 && std::fabs(g.x1 - 1) + std::fabs(g.y1) <= 1;
    const bool near_01 = std::fabs(g.x0) + std::fabs(g.y0 - 1) <= 1 && std::fabs(g.x1) + std::fabs(g.y1 - 1) <= 1;
    EXPECT_TRUE(near_10 || near_01) << g.x0 << "," << g.y0 << " " << g.x1 << "," << g.y1;
  }
  // Signs that alternate at the level of rounding noise draw nothing.
  const std::vector<double> noise = {1e-12, -1e-12, -1e-12, 1e-12};
  EXPECT_TRUE(zero_contour(xs, ys, noise, 1e-9).empty());
  EXPECT_EQ(zero_contour(xs, ys, noise, 0.0).size(), 2u);
  // Too few samples for a square.
  EXPECT_TRUE(zero_contour(std::vector<double>{0}, ys, std::vector<double>{1, -1}, 0).empty());
}

TEST(CentralRange, DropsTheTailsUpToTheirShare) {
  struct Case {
    std::vector<double> w;
    double tail;
    std::size_t first, last;
  };
  const std::vector<Case> cases = {
      {{0, 0, 1, 0}, 0.01, 2, 2},
      {{1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 0.1, 1, 8},   // exactly a tail's share at each end is dropped
      {{1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 0.09, 0, 9},  // less than one weight: nothing
      {{5, 0, 0, 0, 5}, 0.4, 0, 4},                  // never past the weight that holds the rest
      {{0, 0, 0}, 0.1, 0, 2},                        // no weight at all: everything
      {{3}, 0.5, 0, 0},
  };
  for (const Case& c : cases) {
    const IndexRange r = central_range(c.w, c.tail);
    EXPECT_EQ(r.first, c.first) << c.w.size() << " " << c.tail;
    EXPECT_EQ(r.last, c.last) << c.w.size() << " " << c.tail;
  }
}

}  // namespace
}  // namespace wexla::output
