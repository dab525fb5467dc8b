#pragma once
// The tridiagonal Lanczos matrix of a run (tridiagonal/lanczos_matrix.h), read
// back from "ck.dat" for the report's kl.
//
// The first kl records are placed as wexla-2 places them (coefficients/steps.h):
// by the step number each record carries, each step 1..kl exactly once, so the
// matrix is exactly the one wexla-2 diagonalised for the same kl.
#include <string>

#include "tridiagonal/lanczos_matrix.h"

namespace wexla {

// Reads the first kl records of the coefficient file `path` (checked framing, see
// coefficients/reader.h). Ends the program through io_error, naming the file,
// when the file does not exist (it is never created here), holds fewer than kl
// records (cut short, or not of the report's run), does not hold each step 1..kl
// once, or holds a coefficient that is not a finite number. kl >= 1.
LanczosMatrix read_lanczos_matrix(const std::string& path, int kl);

}  // namespace wexla
