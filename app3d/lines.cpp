/*
 * Joins a table of levels with its transitions: levels become records for the states file, lines
 * are sorted into file order with the ids of those records, and each sorted line can be expanded
 * to a full row or read through columns. The link throughout is the row index, since a transition
 * names its levels by their rows and the ids are looked up by the same index. The expansion and
 * the columns therefore need the very table and transitions from which the lines were ordered.
 */
#include "app3d/lines.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>
#include <string>

#include "problem/check_convergence.h"

namespace wexla::app3d {

// Starts from the bound and only ever grows. A bound of 0.001 with changes of -0.004, none and
// 0.002 gives 0.004: the sign is dropped and a missing change is skipped.
double level_uncertainty_cm1(const problem::Table& t, std::size_t row) {
  double u = t.rows[row].bound_cm1;
  if (t.convergence) {
    for (const std::optional<double>& change : t.convergence->changes[row])
      if (change) u = std::max(u, std::fabs(*change));
  }
  return u;
}

// One record for each row, in row order; ordered_lines relies on this when it uses a row index to
// find an id.
std::vector<output::StateLevel> state_levels(const problem::Table& t) {
  std::vector<output::StateLevel> out;
  for (std::size_t i = 0; i < t.rows.size(); ++i) {
    const problem::LevelRow& r = t.rows[i];
    const assignment::Label& p = r.label;
    out.push_back({r.above_lowest_cm1, r.weight, r.key.j, r.key.parity, r.symmetry, p.v1, p.v2, p.v3, r.ka, r.kc,
                   level_uncertainty_cm1(t, i)});
  }
  return out;
}

std::vector<OrderedLine> ordered_lines(const problem::Table& table, const problem::Transitions& t) {
  const std::vector<output::StateLevel> states = state_levels(table);
  const std::vector<std::int64_t> ids = output::state_ids(states);
  std::vector<OrderedLine> out;
  out.reserve(t.lines.size());
  for (std::size_t i = 0; i < t.lines.size(); ++i) {
    const problem::TransitionRow& line = t.lines[i];
    // The index i is kept beside the record because sorting moves the entry, and the strength and
    // intensity are still to be found in the unsorted list.
    out.push_back({i,
                   {ids[static_cast<std::size_t>(line.upper)], ids[static_cast<std::size_t>(line.lower)],
                    line.einstein_a, line.wavenumber}});
  }
  // Lines that compare equal keep their order in the transitions, so the result is reproducible.
  std::stable_sort(out.begin(), out.end(), [](const OrderedLine& a, const OrderedLine& b) {
    return output::transition_before(a.record, b.record);
  });
  return out;
}

namespace {

output::CsvLevel csv_level(const problem::LevelRow& r, std::int64_t id) {
  return {id,         r.key.j, r.key.parity, r.symmetry,        r.spin, r.label.v1, r.label.v2,
          r.label.v3, r.ka,    r.kc,         r.above_lowest_cm1};
}

}  // namespace

// The level data come from the rows, but the ids from the record, where ordered_lines has already
// put them; nothing is numbered again here.
output::CsvTransition csv_transition(const problem::Table& table, const problem::Transitions& t, const OrderedLine& l) {
  const problem::TransitionRow& line = t.lines[l.line];
  const problem::LevelRow& up = table.rows[static_cast<std::size_t>(line.upper)];
  const problem::LevelRow& lo = table.rows[static_cast<std::size_t>(line.lower)];
  return {csv_level(up, l.record.upper),
          csv_level(lo, l.record.lower),
          line.wavenumber,
          line.strength,
          line.einstein_a,
          line.intensity};
}

std::vector<Column> transition_columns(const problem::Table& table, const problem::Transitions& t,
                                       const std::vector<OrderedLine>& lines) {
  using Field = std::function<Cell(const output::CsvTransition&)>;
  // Each cell expands the whole line and then takes one field from it, so reading a full row
  // repeats the expansion for every column. Table, transitions and lines are held by reference,
  // whereas the getter is copied.
  const auto column = [&](std::string name, ColumnKind kind, Field field, bool may_be_empty = false) {
    return Column{std::move(name), kind, may_be_empty,
                  [&table, &t, &lines, field](std::size_t i) { return field(csv_transition(table, t, lines[i])); }};
  };
  // Widens whatever the getter returns to the one integer type a cell can hold, so ids and quantum
  // numbers need no casts of their own.
  const auto integer = [](auto get) {
    return [get](const output::CsvTransition& x) { return Cell(static_cast<long long>(get(x))); };
  };
  const auto real = [](auto get) {
    return [get](const output::CsvTransition& x) { return Cell(static_cast<double>(get(x))); };
  };
  std::vector<Column> c;
  c.push_back(column("upper_id", ColumnKind::integer, integer([](const auto& x) { return x.upper.id; })));
  c.push_back(column("lower_id", ColumnKind::integer, integer([](const auto& x) { return x.lower.id; })));
  // The upper level's block comes first, then the same fields for the lower one. The selector
  // captures the flag by value, since the cells run long after this loop.
  for (const bool upper : {true, false}) {
    const std::string end = upper ? "_up" : "_lo";
    const auto of = [upper](const output::CsvTransition& x) -> const output::CsvLevel& {
      return upper ? x.upper : x.lower;
    };
    c.push_back(column("J" + end, ColumnKind::integer, integer([of](const auto& x) { return of(x).j; })));
    c.push_back(column("parity" + end, ColumnKind::text,
                       [of](const auto& x) { return Cell(std::string(of(x).parity > 0 ? "+" : "-")); }));
    c.push_back(column("symmetry" + end, ColumnKind::text, [of](const auto& x) { return Cell(of(x).symmetry); }));
    c.push_back(column("spin" + end, ColumnKind::text,
                       [of](const auto& x) { return Cell(of(x).spin.empty() ? std::string("-") : of(x).spin); }));
    c.push_back(column("v1" + end, ColumnKind::integer, integer([of](const auto& x) { return of(x).v1; })));
    c.push_back(column("v2" + end, ColumnKind::integer, integer([of](const auto& x) { return of(x).v2; })));
    c.push_back(column("v3" + end, ColumnKind::integer, integer([of](const auto& x) { return of(x).v3; })));
    c.push_back(column("Ka" + end, ColumnKind::integer, integer([of](const auto& x) { return of(x).ka; })));
    c.push_back(column("Kc" + end, ColumnKind::integer, integer([of](const auto& x) { return of(x).kc; })));
    c.push_back(column(upper ? "E_up_cm1" : "E_lo_cm1", ColumnKind::real,
                       real([of](const auto& x) { return of(x).energy_cm1; })));
  }
  c.push_back(column("wavenumber_cm1", ColumnKind::real, real([](const auto& x) { return x.wavenumber; })));
  c.push_back(column("S_D2", ColumnKind::real, real([](const auto& x) { return x.strength; })));
  c.push_back(column("A_s1", ColumnKind::real, real([](const auto& x) { return x.einstein_a; })));
  // The one column here declared as possibly empty: a line without an intensity gives an empty
  // cell, not 0.
  c.push_back(column(
      "intensity_cm_per_molecule", ColumnKind::real,
      [](const output::CsvTransition& x) { return x.intensity ? Cell(*x.intensity) : Cell(); }, true));
  return c;
}

}  // namespace wexla::app3d
