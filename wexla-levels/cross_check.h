#pragma once
// Do the report and the coefficient file belong to the same run?
//
// The report's energies must be the eigenvalues of T_kl built from the
// coefficient file. Recomputed by Sturm bisection: every level line below `emax`
// (cm-1) against the eigenvalue of the same index (all clusters of T_kl below emax
// in one multisection), and a dozen indices spread over the whole spectrum
// (1, 2, 3, kl and seven between). A line agrees when
//   |E_report - E_bisection| <= 1e-6 * |E_bisection| + 1e4 * eps * norm + 1e-12
// (cm-1; both eigensolvers are accurate to a few eps * norm; the report prints
// 12 decimals, so a value rounds by up to 5e-13). The bounds of the bisection are
// finite whatever beta(kl) holds (tridiagonal/sturm.h), so no expected value is
// NaN.
//
// A disagreement ends the program through io_error naming the report, the line
// and both values: the files are of different runs, or one of them was altered.
// Cost: about (levels below emax) * 50 + 12 * 64 Sturm counts of order kl.
#include "report/reader.h"
#include "tridiagonal/sturm.h"

namespace wexla {

// `coefficients` names the coefficient file in the message. report.kl must equal
// matrix.order().
void check_same_run(const Report& report, const SturmMatrix& matrix, double emax, const std::string& coefficients);

}  // namespace wexla
