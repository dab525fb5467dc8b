// What the writer writes, the reader reads back: the report's two sides agree
// on every number form the fields can hold.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "common/col_major.h"
#include "common/line_sink.h"
#include "report/reader.h"
#include "report/writer.h"

namespace wexla {
namespace {

struct Levels {
  std::vector<double> energy;
  std::vector<double> z;  // kl x 3, column-major
};

std::string text_of(const Levels& v, int kl) {
  StringSink sink;
  sink.line(kl_line(kl));
  sink.line(completion_line(kl, 0));
  const FieldOverflow o =
      write_levels(sink, kl, v.energy, ColMajorView<const double>(std::span<const double>(v.z), kl));
  EXPECT_EQ(o.lines, 0);
  std::string text;
  for (const std::string& line : sink.lines) text += line + "\n";
  return text;
}

// Energies ascending over the whole range F20.12 holds, z over every magnitude
// E15.6 writes (two- and three-digit exponents, subnormals, zeros of both signs).
Levels assorted(int kl, unsigned seed) {
  std::mt19937_64 g(seed);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  Levels v;
  double e = -999999.0;
  for (int i = 0; i < kl; ++i) {
    e += (9999999.0 - e) * u(g) * 4.0 / kl;
    v.energy.push_back(e);
  }
  v.energy.front() = -999999.999999999;
  // clang-format off
  const double special[] = {0.0, -0.0, 4.9406564584124654e-324, -2.2250738585072014e-308, 1e-100, -1e99,
                            9.9999995e99, 1.7976931348623157e308, 1.0, -0.1, 0.099999996};
  // clang-format on
  for (int j = 0; j < 3 * kl; ++j) {
    const double mag = std::pow(10.0, -300.0 + 600.0 * u(g));
    v.z.push_back(j < static_cast<int>(std::size(special)) ? special[j] : (u(g) < 0.5 ? -mag : mag));
  }
  return v;
}

TEST(ReportRoundTrip, EveryNumberComesBackToThePrecisionOfItsField) {
  const int kl = 1000;
  const Levels v = assorted(kl, 17);
  const Report r = parse_report("wexla-2.out", text_of(v, kl));
  ASSERT_EQ(r.kl, kl);
  EXPECT_EQ(r.ierr, 0);
  ASSERT_EQ(r.lines.size(), static_cast<std::size_t>(kl));
  for (int i = 1; i <= kl; ++i) {
    const ReportLine& line = r.lines[i - 1];
    EXPECT_EQ(line.index, i);
    const double e = v.energy[i - 1];
    // 12 decimals: exact for |E| >= 1, where a double holds fewer.
    if (std::fabs(e) >= 1.0) {
      EXPECT_EQ(line.energy, e) << i;
    } else {
      EXPECT_NEAR(line.energy, e, 5.000001e-13) << i;
    }
    const double got[] = {line.z1, line.z2, line.z3};
    for (int c = 0; c < 3; ++c) {
      const double x = v.z[static_cast<std::size_t>(c) * kl + (i - 1)];
      // Six significant digits of a mantissa in [0.1, 1): within 5e-6 relative.
      EXPECT_LE(std::fabs(got[c] - x), 5e-6 * std::fabs(x)) << i << " " << c << " " << x << " " << got[c];
      EXPECT_EQ(std::signbit(got[c]), std::signbit(x)) << i << " " << c;
    }
  }
}

}  // namespace
}  // namespace wexla
