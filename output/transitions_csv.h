#pragma once
// The transitions of a line list as CSV: one header line, then one row per
// transition with both levels in full, every number in its shortest form that
// reads back to the same double (general_number, common/format.h):
//
//   upper_id,lower_id,J_up,parity_up,symmetry_up,spin_up,v1_up,v2_up,v3_up,Ka_up,Kc_up,E_up_cm1,
//   J_lo,parity_lo,symmetry_lo,spin_lo,v1_lo,v2_lo,v3_lo,Ka_lo,Kc_lo,E_lo_cm1,
//   wavenumber_cm1,S_D2,A_s1,intensity_cm_per_molecule
//
//   upper_id, lower_id     the levels' ids in the states file (states_file.h)
//   J, parity, symmetry    J, + or -, C2v(M)'s A1 A2 B1 B2 (A' A'' without
//                          exchange symmetry)
//   spin                   ortho, para, or - for neither
//   v1 v2 v3, Ka, Kc       the vibrational parent and J_KaKc
//   E_up_cm1, E_lo_cm1     cm-1 above the J = 0 ground
//   wavenumber_cm1         E_up - E_lo, cm-1
//   S_D2                   the line strength, debye^2 (summed over M and the
//                          space-fixed components, no nuclear-spin factor)
//   A_s1                   the Einstein coefficient, s^-1
//   intensity_cm_per_molecule  at the run's temperature, cm/molecule of the
//                          isotopologue (no abundance factor); empty without
//                          a temperature
// A value that is not finite is left empty. Rows in the order given (the
// transitions file's, transition_before of transitions_file.h).
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "common/line_sink.h"

namespace wexla::output {

inline constexpr const char* kTransitionsCsvHeader =
    "upper_id,lower_id,J_up,parity_up,symmetry_up,spin_up,v1_up,v2_up,v3_up,Ka_up,Kc_up,E_up_cm1,J_lo,parity_lo,"
    "symmetry_lo,spin_lo,v1_lo,v2_lo,v3_lo,Ka_lo,Kc_lo,E_lo_cm1,wavenumber_cm1,S_D2,A_s1,intensity_cm_per_molecule";

struct CsvLevel {
  std::int64_t id = 0;
  int j = 0;
  int parity = 1;        // +1 or -1
  std::string symmetry;  // "A1", ..., "A''"
  std::string spin;      // "ortho", "para", "" for neither
  int v1 = 0, v2 = 0, v3 = 0, ka = 0, kc = 0;
  double energy_cm1 = 0;  // above the J = 0 ground
};

struct CsvTransition {
  CsvLevel upper, lower;
  double wavenumber = 0, strength = 0, einstein_a = 0;
  std::optional<double> intensity;
};

std::string transition_csv_row(const CsvTransition& t);

// The header, then the rows in the order given.
void write_transitions_csv(std::span<const CsvTransition> rows, LineSink& out);

}  // namespace wexla::output
