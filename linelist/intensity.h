#pragma once
// Einstein coefficients, the partition function and line intensities of a
// line list (constants.h; wavenumbers and energies in cm-1, line strengths in
// debye^2, temperatures in K).
//
//   einstein_a(nu, S, J_up) = kEinsteinA nu^3 S / (2 J_up + 1)    s^-1, nu > 0
//   partition_function(levels, T) = sum_i g_i exp(-c2 E_i / T)
//       g_i = the level's degeneracy, nuclear spin weight times (2J + 1); E_i
//       above the J = 0 ground; summed in the order given (the caller's order
//       is part of the bits: the levels sorted by energy, say)
//   intensity(A, nu, g_up, E_lo, T, Q)
//       = g_up A / (8 pi c nu^2) exp(-c2 E_lo / T) (1 - exp(-c2 nu / T)) / Q
//       cm/molecule of the isotopologue (no abundance factor), g_up the upper
//       level's degeneracy, E_lo the lower level's energy above the J = 0 ground
// c = kSpeedOfLight, c2 = kSecondRadiation. The exponentials are
// common/portable_math.h's: the same bits on every machine. Pure.
#include <span>

namespace wexla::linelist {

struct LevelWeight {
  double energy;      // cm-1 above the J = 0 ground
  double degeneracy;  // nuclear spin weight x (2J + 1)
};

double einstein_a(double wavenumber, double strength, int J_upper);
double partition_function(std::span<const LevelWeight> levels, double temperature);
double intensity(double einstein_a, double wavenumber, double upper_degeneracy, double lower_energy, double temperature,
                 double partition);

}  // namespace wexla::linelist
