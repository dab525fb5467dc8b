#pragma once
// The levels of a rotational run as its states file names them, and its
// lines as the files of its line list order them: what wexla-3d's states
// file, transitions file, CSV and picture and the Python module's table of
// transitions share, so that an id, an order or a value cannot differ.
//
//   state_levels(table)     the rows as the states file's levels
//                           (output/states_file.h), row i's uncertainty
//                           level_uncertainty_cm1(table, i)
//   ordered_lines           the lines in the files' order (wavenumber
//                           ascending, then the upper id, then the lower id:
//                           output/transitions_file.h), each with its levels'
//                           ids in the states file
//   csv_transition          a line as a row of --transitions-csv
//                           (output/transitions_csv.h): both levels in full
//   transition_columns      the CSV's columns (columns.h: name, kind, cells),
//                           named as output::kTransitionsCsvHeader, the row of
//                           each cell its place in the files' order
#include <cstddef>
#include <vector>

#include "app3d/columns.h"
#include "output/states_file.h"
#include "output/transitions_csv.h"
#include "output/transitions_file.h"
#include "problem/table.h"
#include "problem/transitions.h"

namespace wexla::app3d {

// The levels of a run for the states file (and the index of --save-states,
// which names them by their id there) and the ladder picture. A level's
// weight and isomer are the molecule's spin statistics' (rovib::spin_statistics,
// through the table's rows): a weight not known is written "?" in the states
// file; the ladders colour ortho and para, or, where the weights are not
// known, the two classes under the exchange.
std::vector<output::StateLevel> state_levels(const problem::Table& table);

// The uncertainty of row `row` of `table`, cm-1: its residual bound, or with
// a convergence check the larger of the bound and the row's largest change on
// the enlarged grids.
double level_uncertainty_cm1(const problem::Table& table, std::size_t row);

struct OrderedLine {
  std::size_t line = 0;             // index into Transitions::lines
  output::TransitionRecord record;  // the levels' ids in the states file, A, the wavenumber
};

// Every line of `transitions` (of the run of `table`), in the files' order.
std::vector<OrderedLine> ordered_lines(const problem::Table& table, const problem::Transitions& transitions);

// Line `l` as the CSV writes it.
output::CsvTransition csv_transition(const problem::Table& table, const problem::Transitions& transitions,
                                     const OrderedLine& l);

// The columns of --transitions-csv over `lines` (ordered_lines of the same
// table and transitions, which must outlive the columns).
std::vector<Column> transition_columns(const problem::Table& table, const problem::Transitions& transitions,
                                       const std::vector<OrderedLine>& lines);

}  // namespace wexla::app3d
