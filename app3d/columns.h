#pragma once
// The columns of a run's table of levels: one list, from which the CSV of
// wexla-3d is written and the Python module makes its arrays, so that the two
// cannot differ in a name, an order or a value.
//
// A J = 0 run:
//   number,energy_cm1,above_lowest_cm1,symmetry,v1,v2,v3,bound_cm1,copies,uncertain,
//   weight,v1_2,v2_2,v3_2,weight2,uncertain_reason,
//   mean_r1_bohr,mean_r_oh_bohr,mean_theta_deg,mean_r_hh_bohr
// symmetry "A1" or "B2" (A' without exchange symmetry), uncertain "yes" or
// "no"; weight the level's weight on its label's product, v1_2 v2_2 v3_2 the
// second label (empty when there is none) and weight2 its weight;
// uncertain_reason the reasons of an uncertain label separated by blanks
// ("weight", "mixed", "resolved", "stretch", "leftover"; assignment/projection.h),
// empty for a certain one; the last four the level's geometry
// (assignment/expectation.h). With a convergence check the columns
// change_nr_cm1,change_range_cm1,change_nx_cm1 follow (empty where there is no
// change).
// A rotational run (--J):
//   J,parity,symmetry,spin,v1,v2,v3,Ka,Kc,energy_cm1,above_ground_cm1,
//   bound_cm1,uncertain,copies,weight,uncertain_reason
// parity + or -, symmetry A1/A2/B1/B2 (A'/A'' without exchange symmetry), spin
// ortho/para ("-" for neither, "?" with exchange symmetry and weights not
// known), uncertain yes/no, weight the summed weight of the level on its
// parent.
//
// Each cell is of its column's kind, or empty where the column may be empty:
//   integer  a whole number: the number, quanta, copies, J, Ka, Kc
//   real     a double in the table's unit (cm-1, bohr, degrees); the CSV
//            writes its shortest form that reads back to the same double, and
//            leaves a value that is not finite empty
//   text     symmetry, parity, spin, the reasons of an uncertain label
//   yes_no   whether the label is uncertain: "yes" or "no" in the CSV
#include <cstddef>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "common/line_sink.h"
#include "problem/table.h"

namespace wexla::app3d {

enum class ColumnKind { integer, real, text, yes_no };

// std::monostate: an empty cell.
using Cell = std::variant<std::monostate, long long, double, std::string, bool>;

struct Column {
  std::string name;
  ColumnKind kind = ColumnKind::real;
  bool may_be_empty = false;
  std::function<Cell(std::size_t row)> cell;  // of table.rows[row]
};

// The columns of `table` in the CSV's order, of its kind of run. The cells
// read `table`, which must outlive the columns.
std::vector<Column> level_columns(const problem::Table& table);

// A cell as the CSV writes it.
std::string csv_text(const Cell& cell);

// The header line and one line per level.
void write_csv(const problem::Table& table, LineSink& out);

}  // namespace wexla::app3d
