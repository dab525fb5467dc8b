/*
 * Stateless formulas that turn level energies and line strengths into Einstein coefficients, Q and
 * intensities; the first two functions supply arguments of the third.
 */
#include "linelist/intensity.h"

#include <numbers>

#include "common/portable_math.h"
#include "linelist/constants.h"

namespace wexla::linelist {

double einstein_a(double nu, double strength, int J_upper) {
  return kEinsteinA * (nu * nu * nu) * strength / (2.0 * J_upper + 1.0);
}

double partition_function(std::span<const LevelWeight> levels, double temperature) {
  // An empty list leaves the sum at 0.
  double q = 0.0;
  for (const LevelWeight& level : levels)
    q = q + level.degeneracy * portable::exp(-kSecondRadiation * level.energy / temperature);
  return q;
}

double intensity(double a, double nu, double g_up, double e_lo, double temperature, double partition) {
  const double boltzmann = portable::exp(-kSecondRadiation * e_lo / temperature);
  // At nu = 100 cm-1 and 296 K the exponent is -0.486, so this factor is about 0.385.
  const double stimulated = 1.0 - portable::exp(-kSecondRadiation * nu / temperature);
  return g_up * a / (8.0 * std::numbers::pi * kSpeedOfLight * (nu * nu)) * boltzmann * stimulated / partition;
}

}  // namespace wexla::linelist
