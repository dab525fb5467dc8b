#pragma once
// The unit of the dipole surfaces and of the line strengths built from them:
// the debye, in atomic units (elementary charge times bohr).
namespace wexla::dipole {

inline constexpr double kDebye = 0.3934303;  // e bohr per debye

}  // namespace wexla::dipole
