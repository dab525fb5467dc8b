#pragma once
// Loading of the Lanczos coefficients of "ck.dat" into the tridiagonal matrix.
//
// Reads the next kl records of `reader` (none when kl < 1; the records after
// them are not read). Each record lands at the positions of its own step number
// k, not at those of its place in the file:
//   diag(k) <- alpha,   subdiag(k + 1) <- beta,   z(k, 3) <- sk.
// Positions that no record names keep what they held; of two records with the
// same k the later one wins. The beta of a record whose k + 1 has no slot (k is
// the last row of the arrays) couples to no row of the matrix: it is dropped.
//
// Fails, having stored the records before the failing one:
//   - fewer than kl records before a clean end of the file: stop(" not enough
//     data");
//   - a record whose k lies outside 1..rows, rows = diag.size():
//     io_error(file, "record 7: step number k = 0, expected 1 to 131072");
//   - a damaged record: the reader's io_error (record number, byte offset).
// Nothing outside diag, subdiag and column 3 of z is ever written, whatever the
// file holds; the values themselves (NaN included) are stored as they are.
//
// Preconditions: subdiag.size() == diag.size(); z has at least 3 columns and
// z.ld() >= diag.size(). Cost: kl records read, 3 stores each.
#include <cstdint>
#include <span>

#include "coefficients/reader.h"
#include "common/col_major.h"

namespace wexla {

void load_coefficients(CoefficientReader& reader, std::int32_t kl, std::span<double> diag,
                       std::span<double> subdiag, ColMajorView<double> z);

}  // namespace wexla
