/*
 * Describes a table of levels as a list of named columns whose cells are computed on demand, and
 * prints that list as CSV. Small factories wrap a getter on a row into a column; two builders, one
 * for each kind of run, push the columns in output order, and level_columns picks between them.
 * The writer asks each column for the cell of a row and turns it into text. The closures hold a
 * reference to the table, so it must stay alive and in place while the columns are used.
 */
#include "app3d/columns.h"

#include <cmath>
#include <utility>

#include "common/format.h"
#include "problem/check_convergence.h"

namespace wexla::app3d {

using problem::LevelRow;
using problem::Table;

namespace {

// The getter is copied into the closure, while the table is captured by reference: a cell reads
// the row at the moment it is asked for, and the index is not checked against the number of rows.
Column integer(std::string name, std::function<long long(const LevelRow&)> value, const Table& t) {
  return {std::move(name), ColumnKind::integer, false, [&t, value](std::size_t i) { return Cell(value(t.rows[i])); }};
}
Column real(std::string name, std::function<double(const LevelRow&)> value, const Table& t) {
  return {std::move(name), ColumnKind::real, false, [&t, value](std::size_t i) { return Cell(value(t.rows[i])); }};
}
Column text(std::string name, std::function<std::string(const LevelRow&)> value, const Table& t) {
  return {std::move(name), ColumnKind::text, false, [&t, value](std::size_t i) { return Cell(value(t.rows[i])); }};
}
// Holds a bool rather than the words, so that yes and no appear only when csv_text writes the
// cell.
Column uncertain(const Table& t) {
  return {"uncertain", ColumnKind::yes_no, false, [&t](std::size_t i) { return Cell(t.rows[i].label.uncertain()); }};
}
Column reasons(const Table& t) {
  return text(
      "uncertain_reason", [](const LevelRow& r) { return assignment::reason_text(r.label.reasons, " "); }, t);
}

// v1_2, v2_2, v3_2: a quantum number of the second label, empty without one.
Column second(std::string name, int assignment::Quanta::*v, const Table& t) {
  // The member pointer selects which quantum number to read, so one function serves three columns.
  // The column is declared as possibly empty because a row without a second label yields the empty
  // cell, which stays distinct from a quantum number of 0.
  return {std::move(name), ColumnKind::integer, true, [&t, v](std::size_t i) {
            const assignment::Label& l = t.rows[i].label;
            return l.second ? Cell(static_cast<long long>((*l.second).*v)) : Cell();
          }};
}

// "-" for a level that is neither ortho nor para.
std::string spin_text(const LevelRow& r) { return r.spin[0] != '\0' ? r.spin : "-"; }

// The order of the pushes is the order of the CSV fields, so moving one moves the field in the
// header and in every line alike.
std::vector<Column> vibrational(const Table& t) {
  std::vector<Column> c;
  c.push_back(integer(
      "number", [](const LevelRow& r) { return r.number; }, t));
  c.push_back(real(
      "energy_cm1", [](const LevelRow& r) { return r.energy_cm1; }, t));
  c.push_back(real(
      "above_lowest_cm1", [](const LevelRow& r) { return r.above_lowest_cm1; }, t));
  c.push_back(text(
      "symmetry", [](const LevelRow& r) { return std::string(r.symmetry); }, t));
  c.push_back(integer(
      "v1", [](const LevelRow& r) { return r.label.v1; }, t));
  c.push_back(integer(
      "v2", [](const LevelRow& r) { return r.label.v2; }, t));
  c.push_back(integer(
      "v3", [](const LevelRow& r) { return r.label.v3; }, t));
  c.push_back(real(
      "bound_cm1", [](const LevelRow& r) { return r.bound_cm1; }, t));
  c.push_back(integer(
      "copies", [](const LevelRow& r) { return r.copies; }, t));
  c.push_back(uncertain(t));
  c.push_back(real(
      "weight", [](const LevelRow& r) { return r.label.weight; }, t));
  c.push_back(second("v1_2", &assignment::Quanta::v1, t));
  c.push_back(second("v2_2", &assignment::Quanta::v2, t));
  c.push_back(second("v3_2", &assignment::Quanta::v3, t));
  c.push_back(real(
      "weight2", [](const LevelRow& r) { return r.label.weight2; }, t));
  c.push_back(reasons(t));
  c.push_back(real(
      "mean_r1_bohr", [](const LevelRow& r) { return r.geometry.r1_bohr; }, t));
  c.push_back(real(
      "mean_r_oh_bohr", [](const LevelRow& r) { return r.geometry.r_oh_bohr; }, t));
  c.push_back(real(
      "mean_theta_deg", [](const LevelRow& r) { return r.geometry.theta_deg; }, t));
  c.push_back(real(
      "mean_r_hh_bohr", [](const LevelRow& r) { return r.geometry.r_hh_bohr; }, t));
  // These columns exist only if the run has a convergence check, so the header itself differs
  // between runs. The changes are indexed by row first and direction second, parallel to the
  // table's rows; d is captured by value because the cell is called after the loop has ended.
  if (t.convergence) {
    for (std::size_t d = 0; d < rovib::kDirections.size(); ++d) {
      c.push_back({std::string("change_") + problem::direction_key(rovib::kDirections[d]) + "_cm1", ColumnKind::real,
                   true, [&t, d](std::size_t i) {
                     const std::optional<double>& change = t.convergence->changes[i][d];
                     return change ? Cell(*change) : Cell();
                   }});
    }
  }
  return c;
}

// Similar fields to the vibrational list but in an order of its own: here uncertain comes before
// copies. The energy above the lowest level is published under the name above_ground_cm1, and a
// convergence check adds no columns.
std::vector<Column> rotational(const Table& t) {
  std::vector<Column> c;
  c.push_back(integer(
      "J", [](const LevelRow& r) { return r.key.j; }, t));
  // Only the sign counts: a value above 0 gives plus, anything else minus.
  c.push_back(text(
      "parity", [](const LevelRow& r) { return std::string(r.key.parity > 0 ? "+" : "-"); }, t));
  c.push_back(text(
      "symmetry", [](const LevelRow& r) { return std::string(r.symmetry); }, t));
  c.push_back(text("spin", spin_text, t));
  c.push_back(integer(
      "v1", [](const LevelRow& r) { return r.label.v1; }, t));
  c.push_back(integer(
      "v2", [](const LevelRow& r) { return r.label.v2; }, t));
  c.push_back(integer(
      "v3", [](const LevelRow& r) { return r.label.v3; }, t));
  c.push_back(integer(
      "Ka", [](const LevelRow& r) { return r.ka; }, t));
  c.push_back(integer(
      "Kc", [](const LevelRow& r) { return r.kc; }, t));
  c.push_back(real(
      "energy_cm1", [](const LevelRow& r) { return r.energy_cm1; }, t));
  c.push_back(real(
      "above_ground_cm1", [](const LevelRow& r) { return r.above_lowest_cm1; }, t));
  c.push_back(real(
      "bound_cm1", [](const LevelRow& r) { return r.bound_cm1; }, t));
  c.push_back(uncertain(t));
  c.push_back(integer(
      "copies", [](const LevelRow& r) { return r.copies; }, t));
  c.push_back(real(
      "weight", [](const LevelRow& r) { return r.label.weight; }, t));
  c.push_back(reasons(t));
  return c;
}

}  // namespace

std::vector<Column> level_columns(const Table& table) {
  return table.rotational() ? rotational(table) : vibrational(table);
}

// Tries the alternatives in turn; the empty cell matches none and falls through to the empty
// string. Text is written as it stands, without quotes, so a comma inside it would split the
// field; the reasons are joined with blanks for their part.
std::string csv_text(const Cell& cell) {
  if (const auto* i = std::get_if<long long>(&cell)) return std::to_string(*i);
  if (const auto* x = std::get_if<double>(&cell)) return std::isfinite(*x) ? general_number(*x) : std::string();
  if (const auto* s = std::get_if<std::string>(&cell)) return *s;
  if (const auto* b = std::get_if<bool>(&cell)) return *b ? "yes" : "no";
  return "";
}

// Header and lines walk the same column list, which keeps their fields aligned. A table without
// rows gives the header alone.
void write_csv(const Table& table, LineSink& out) {
  const std::vector<Column> columns = level_columns(table);
  std::string header;
  for (std::size_t c = 0; c < columns.size(); ++c) {
    if (c > 0) header += ',';
    header += columns[c].name;
  }
  out.line(header);
  for (std::size_t i = 0; i < table.rows.size(); ++i) {
    std::string line;
    for (std::size_t c = 0; c < columns.size(); ++c) {
      if (c > 0) line += ',';
      line += csv_text(columns[c].cell(i));
    }
    out.line(line);
  }
}

}  // namespace wexla::app3d
