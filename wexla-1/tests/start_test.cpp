// The potential grid and the random start vector.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "wexla-1/potential_grid.h"
#include "wexla-1/start_vector.h"

namespace wexla {
namespace {

std::array<double, kGridPoints> points(double lo, double step) {
  std::array<double, kGridPoints> x;
  for (int n = 0; n < kGridPoints; ++n) x[n] = lo + step * n;
  return x;
}

TEST(StartVector, ValuesSumsAndNormOfTheSeededVector) {
  auto area = std::make_unique<WorkArea>();
  area->phi1.fill(3.0);
  StringSink log;
  const StartVector s = start_vector(*area, log);

  EXPECT_EQ(s.sum_of_squares, 1644.9419478847715);
  EXPECT_EQ(s.norm, 40.55788391773875);
  EXPECT_EQ(s.idum, 2051594454);
  // The raw components 2u - 1 of the first three draws, divided by the norm.
  EXPECT_EQ(area->phi0[grid_index(0, 1, 1)], 0.006635630829300336);
  EXPECT_EQ(area->phi0[grid_index(0, 1, 1)], 0.26912714489573153 / s.norm);
  EXPECT_EQ(area->phi0[grid_index(0, 1, 2)], -0.6343908190746144 / s.norm);
  EXPECT_EQ(area->phi0[grid_index(0, 1, 3)], -0.03227145795781294 / s.norm);

  double sum = 0.0;
  for (int i = 1; i <= kGridPoints; ++i) {
    for (int j = 1; j <= kGridPoints; ++j) sum += area->phi0[grid_index(0, i, j)];
  }
  EXPECT_EQ(sum, 0.9526825159210662);

  for (std::size_t e = 0; e < kGridVectorSize; ++e) {
    if (e % kSlots != 0) {
      ASSERT_EQ(area->phi0[e], 0.0) << "slot above 0 written at " << e;
    }
    ASSERT_EQ(area->phi1[e], 3.0);
    ASSERT_EQ(area->vpot[e], 0.0);
  }
  EXPECT_EQ(log.lines, std::vector<std::string>{"  propagation begin"});
}

TEST(PotentialGrid, CapIsStrictAndTheFirstLowestPointIsReported) {
  const auto x1 = points(-0.5, 0.01);
  const auto x3 = points(-0.3, 0.01);
  struct Case {
    const char* name;
    Potential pot;
    double vmin;
    double q1min;
    double q3min;
  };
  // Values one unit in the last place above the ceiling, at it and below it: only the
  // first are replaced; the lowest is first found where q3 reaches 0.
  // A bowl far above the ceiling everywhere: capped at every point, the first is the minimum.
  // Equal lowest values at (i, j) = (20, 5), (20, 60) and (30, 1): the smallest i wins,
  // then the smallest j.
  const auto two_wells = [&](double q1, double q3) {
    if (q1 == x1[19] && (q3 == x3[4] || q3 == x3[59])) return -0.25;
    if (q1 == x1[29] && q3 == x3[0]) return -0.25;
    return q1 * q1 + q3 * q3;
  };
  const auto around_cap = [](double, double q3) {
    return q3 < -0.2 ? std::nextafter(kVcap, 1.0) : q3 < 0.0 ? kVcap : std::nextafter(kVcap, 0.0);
  };
  int first_nonnegative = 0;
  while (x3[first_nonnegative] < 0.0) ++first_nonnegative;
  const Case cases[] = {
      {"around the ceiling", around_cap, std::nextafter(kVcap, 0.0), x1[0], x3[first_nonnegative]},
      {"above the ceiling", [](double q1, double q3) { return 10.0 + q1 * q1 + q3 * q3; }, kVcap, x1[0], x3[0]},
      {"several lowest points", two_wells, -0.25, x1[19], x3[4]},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto area = std::make_unique<WorkArea>();
    StringSink log;
    const PotentialMinimum low = potential_grid(x1, x3, c.pot, *area, log);
    EXPECT_EQ(low.vmin, c.vmin);
    EXPECT_EQ(low.q1min, c.q1min);
    EXPECT_EQ(low.q3min, c.q3min);
    for (int i = 1; i <= kGridPoints; ++i) {
      for (int j = 1; j <= kGridPoints; ++j) {
        const double raw = c.pot(x1[i - 1], x3[j - 1]);
        ASSERT_EQ(area->vpot[grid_index(0, i, j)], raw > kVcap ? kVcap : raw) << i << ' ' << j;
        for (int l = 1; l < kSlots; ++l) ASSERT_EQ(area->vpot[grid_index(l, i, j)], 0.0);
      }
    }
    ASSERT_EQ(log.lines.size(), 3u);
    EXPECT_EQ(log.lines[0], log.lines[1]);
  }
}

TEST(PotentialGrid, LogLines) {
  const auto x1 = points(-0.5, 0.25);
  const auto x3 = points(-1.0, 0.5);
  auto area = std::make_unique<WorkArea>();
  StringSink log;
  potential_grid(
      x1, x3, [](double q1, double q3) { return q1 * q1 + (q3 - 1.0) * (q3 - 1.0) + 0.125; }, *area, log);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"   vmin= 0.125", "   vmin= 0.125", "  0.0 1.0"}));
}

}  // namespace
}  // namespace wexla
