#pragma once
// The physical constants of the system as values: the atomic masses of the
// isotopes of water's atoms and the unit factors. The shared constants record
// (bdata.h) starts from these masses and is completed with these factors;
// everything that converts a unit or needs a molecule's masses takes them from
// here, never from the record.
namespace wexla {

// Atomic masses of the isotopes of water's atoms, unified atomic mass units.
namespace atomic_mass {
inline constexpr double kH = 1.00782503207;
inline constexpr double kD = 2.01410177812;
inline constexpr double kO16 = 15.99491461956;
inline constexpr double kO17 = 16.99913175650;
inline constexpr double kO18 = 17.99915961286;
}  // namespace atomic_mass

// Electron masses per unified atomic mass unit; cm-1 per hartree.
inline constexpr double kElectronMassesPerAmu = 1822.887427;
inline constexpr double kAutocm = 219474.64;

}  // namespace wexla
