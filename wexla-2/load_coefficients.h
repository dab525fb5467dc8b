#pragma once
// Loading of the Lanczos coefficients of "ck.dat" into the tridiagonal matrix.
//
// Reads the next kl records of `reader` (none when kl < 1; the records after
// them are not read). Each record lands at the positions of its own step number
// k, not at those of its place in the file (coefficients/steps.h):
//   diag(k) <- alpha,   subdiag(k + 1) <- beta,   z(k, 3) <- sk.
// The beta of a record whose k + 1 has no slot (k is the last row of the arrays)
// couples to no row of the matrix: it is dropped.
//
// Fails, having stored the records read:
//   - fewer than kl records before a clean end of the file: stop(" not enough
//     data");
//   - the kl records do not hold each step 1..kl once (a step missing, repeated,
//     or a step number outside 1..kl): io_error naming the file and the steps;
//   - a damaged record: the reader's io_error (record number, byte offset).
// Nothing outside diag, subdiag, column 3 of z and record_of is ever written,
// whatever the file holds; the values themselves (NaN included) are stored as
// they are.
//
// Preconditions: kl <= diag.size(); subdiag.size() == diag.size(); z has at
// least 3 columns and z.ld() >= diag.size(); record_of (scratch: the record
// that held each step) has at least kl entries. Cost: kl records read, 3 stores
// each.
#include <cstdint>
#include <span>

#include "coefficients/reader.h"
#include "common/col_major.h"

namespace wexla {

void load_coefficients(CoefficientReader& reader, std::int32_t kl, std::span<double> diag, std::span<double> subdiag,
                       ColMajorView<double> z, std::span<std::int32_t> record_of);

}  // namespace wexla
