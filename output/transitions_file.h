#pragma once
// The transitions file of line-list practice: one line per transition, the
// upper and lower levels by their ids in the states file (states_file.h), the
// Einstein coefficient and the wavenumber; bare lines without a heading. The
// fields, separated by at least one blank, in fixed columns (a line is 52
// characters):
//
//   columns  field        format   meaning
//    1-12    upper id     %12lld   id of the upper level in the states file
//   14-25    lower id     %12lld   id of the lower level
//   27-36    A            %10.4e   Einstein coefficient of spontaneous emission, s^-1
//   38-52    wavenumber   %15.6f   cm-1, E_upper - E_lower (up to 99999999.999999)
//
// The lines are sorted by wavenumber, ties by upper id, then lower id
// (transition_before). A field wider than its column (an A below 1e-99 takes
// three exponent digits) pushes the rest of its line right and a blank stays
// between fields, so a reader that splits on blanks reads every line.
//
// read_transitions reads such a file back (the tests' reader): four fields
// per line separated by blanks, ids whole numbers of at least 1, A and the
// wavenumber finite; anything else ends the run through io_error(name, "line
// N: ...") naming the line and what was expected.
#include <cstdint>
#include <istream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/line_sink.h"

namespace wexla::output {

struct TransitionRecord {
  std::int64_t upper = 0, lower = 0;  // ids in the states file
  double einstein_a = 0;              // s^-1
  double wavenumber = 0;              // cm-1
  friend bool operator==(const TransitionRecord&, const TransitionRecord&) = default;
};

// The file's order: wavenumber ascending, then upper id, then lower id.
bool transition_before(const TransitionRecord& a, const TransitionRecord& b);

std::string transition_line(const TransitionRecord& record);

// The lines of `records` in the order given (sorted by transition_before).
void write_transitions(std::span<const TransitionRecord> records, LineSink& out);

std::vector<TransitionRecord> read_transitions(std::istream& in, std::string_view name);

}  // namespace wexla::output
