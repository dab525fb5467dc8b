#pragma once
// The steps of a Lanczos run read back from "ck.dat": each record placed by the
// step number k it carries, each step 1..kl present exactly once.
//
// read_steps() reads the next kl records of `reader` (none when kl < 1; the
// records after them are not read) and stores the fields of the record of step k
// at index k - 1, whatever the record's place in the file:
//   alpha[k-1] <- alpha,   beta[k-1] <- beta,   sk[k-1] <- sk.
// A beta whose index lies beyond beta.size() is dropped (wexla-2's beta(k) lands
// at subdiag(k + 1), which has no slot for the last row of its arrays).
//
// Records only out of order are fine: the step number places them. The first kl
// records must hold each step 1..kl exactly once, otherwise the matrix would
// miss a row or hold two versions of one (a file with a record removed, or one
// repeated in place of the next). Such a file ends the program, once the kl
// records are read, through io_error naming the file, the lowest step that is
// missing and the first that is repeated, e.g.
//   "ck.dat: the first 6 records do not hold each step 1 to 6 once: step 6 is
//    missing, step 5 is repeated (records 5 and 6)"
// A record whose step lies outside 1..kl is stored nowhere; the first such one
// leads the message:
//   "ck.dat: record 9999: step number k = 10000, expected 1 to 9999 (kl); the
//    first 9999 records do not hold each step 1 to 9999 once: step 5 is missing"
// Nothing outside the spans is ever written, whatever the file holds. Values
// (NaN included) are stored as they are.
//
// Returns the number of records read: kl, or fewer when the file ends cleanly
// before kl records (the caller decides: wexla-2 stops with " not enough data").
// A damaged record ends the program through the reader's io_error.
//
// `record_of` is the caller's scratch of at least kl entries (the record number
// that held each step), so that nothing is allocated here. alpha, sk and
// record_of should hold kl entries; a step beyond the shortest of them is
// treated as outside 1..kl. Cost: kl records read, 3 stores each, then one pass
// over the kl steps.
#include <cstdint>
#include <span>

#include "coefficients/reader.h"

namespace wexla {

struct StepColumns {
  std::span<double> alpha;
  std::span<double> beta;
  std::span<double> sk;
  std::span<std::int32_t> record_of;
};

std::int32_t read_steps(CoefficientReader& reader, std::int32_t kl, const StepColumns& out);

}  // namespace wexla
