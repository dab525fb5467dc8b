#pragma once
// The physical constants of the line list: Einstein coefficients and
// intensities from line strengths in debye^2 and wavenumbers in cm-1.
namespace wexla::linelist {

// A = kEinsteinA nu^3 S / (2 J_upper + 1): 64 pi^4 / (3 h) in s^-1 per cm-3 per
// debye^2 (1 D^2 = 1e-36 erg cm^3).
inline constexpr double kEinsteinA = 3.136189e-7;
// The speed of light, cm/s.
inline constexpr double kSpeedOfLight = 2.99792458e10;
// The second radiation constant h c / k, cm K.
inline constexpr double kSecondRadiation = 1.438776877;

}  // namespace wexla::linelist
