#pragma once
// A run of the chain on a test problem with a known spectrum: the plain
// Lanczos recursion (as wexla-1 runs it) on a diagonal operator, its
// coefficient file, and the report wexla-2 would write for it.
#include <string>

#include "tests/support/diagonal_lanczos.h"
#include "tridiagonal/lanczos_matrix.h"

namespace wexla::testing {

// `steps` steps of the plain three-term recursion (tests/support/diagonal_lanczos.h)
// as a LanczosMatrix.
LanczosMatrix plain_lanczos(const DiagonalProblem& p, int steps);

// Writes the records k = 1..order of `m` to a coefficient file.
void write_coefficients(const std::string& path, const LanczosMatrix& m);

// The text of "wexla-2.out" for T_kl of `m`, as wexla-2 writes it: the eigen
// step rst1nx (first and last eigenvector components, projection of sk) and the
// report's writer (report/writer.h).
std::string report_text(const LanczosMatrix& m, int kl);

// Writes `text` to `path`.
void write_text(const std::string& path, const std::string& text);

}  // namespace wexla::testing
