// Einstein coefficients and intensities against the textbook form of the
// integrated absorption in terms of the line strength,
//   I = 8 pi^3 / (3 h c) nu g_ns S exp(-c2 E_lo / T) (1 - exp(-c2 nu / T)) / Q
// (S in debye^2, 1 D^2 = 1e-36 erg cm^3; h and c in cgs), which shares with
// the library's route through A = 64 pi^4 nu^3 S / (3 h (2J' + 1)) only the
// physics; and the partition function of an equally spaced ladder against its
// closed form.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "linelist/intensity.h"

namespace wexla::linelist {
namespace {

constexpr double kPlanck = 6.62607015e-27;  // erg s
constexpr double kC = 2.99792458e10;        // cm/s
constexpr double kC2 = 1.438776877;         // cm K
// A's constant is given to 7 digits (64 pi^4 / (3 h) = 3.13618866e-7).
constexpr double kConstantTolerance = 3e-7;

struct LineCase {
  const char* name;
  double nu, S;
  int J_up, spin_weight;
  double E_lo, T, Q;
};
const LineCase kLines[] = {
    {"pure rotation at 296 K", 23.79, 2.6, 1, 3, 0.0, 296.0, 174.6},
    {"bend band at 296 K", 1594.7, 0.11, 4, 1, 136.8, 296.0, 174.6},
    {"stretch, hot", 3756.0, 0.02, 12, 3, 1400.5, 3000.0, 11000.0},
    {"low frequency: stimulated emission", 0.3, 7.6, 2, 3, 70.1, 296.0, 174.6},
};

TEST(Intensity, EqualsTheTextbookFormInTheLineStrength) {
  for (const LineCase& c : kLines) {
    SCOPED_TRACE(c.name);
    const double A = einstein_a(c.nu, c.S, c.J_up);
    EXPECT_NEAR(
        A, 64.0 * std::pow(std::numbers::pi, 4) * std::pow(c.nu, 3) * c.S * 1e-36 / (3.0 * kPlanck) / (2 * c.J_up + 1),
        kConstantTolerance * A);
    const double g_up = c.spin_weight * (2 * c.J_up + 1);
    const double I = intensity(A, c.nu, g_up, c.E_lo, c.T, c.Q);
    const double textbook = 8.0 * std::pow(std::numbers::pi, 3) / (3.0 * kPlanck * kC) * c.nu * c.spin_weight * c.S *
                            1e-36 * std::exp(-kC2 * c.E_lo / c.T) * (1.0 - std::exp(-kC2 * c.nu / c.T)) / c.Q;
    EXPECT_NEAR(I, textbook, 2 * kConstantTolerance * textbook);
  }
}

// E_n = n w, degeneracy 1: Q = 1 / (1 - exp(-c2 w / T)).
TEST(PartitionFunction, OfALadderIsTheGeometricSum) {
  for (double T : {50.0, 296.0, 2000.0}) {
    const double w = 100.0;
    std::vector<LevelWeight> levels;
    for (int i = 0; i < 2000; ++i) levels.push_back({i * w, 1.0});
    EXPECT_NEAR(partition_function(levels, T), 1.0 / (1.0 - std::exp(-kC2 * w / T)), 1e-13) << T;
  }
  // A level of degeneracy 3 at 0 and one of 5 at 1000 cm-1.
  const std::vector<LevelWeight> two{{0.0, 3.0}, {1000.0, 5.0}};
  EXPECT_NEAR(partition_function(two, 296.0), 3.0 + 5.0 * std::exp(-kC2 * 1000.0 / 296.0), 1e-15);
}

}  // namespace
}  // namespace wexla::linelist
