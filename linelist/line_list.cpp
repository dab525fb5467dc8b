/*
 * Adding a block computes its lines at once against the earlier blocks still held, and only then
 * are blocks released or kept. add() gathers the new block's levels, calls pair() for each allowed
 * partner and reads the rest of the plan to decide what stays in held_. pair() runs the moment
 * kernel on at most two rectangular sets of states and filters the results into lines_. The
 * counter next_ enforces the plan's order, and T_ is scratch that each set overwrites.
 */
#include "linelist/line_list.h"

#include <algorithm>
#include <cassert>

#include "linelist/intensity.h"
#include "linelist/rotational_factors.h"

namespace wexla::linelist {

// A block held for the pairs still to come: its levels and the views of their
// vectors (into `copies` when copied).
struct LineList::Held {
  int index = 0;
  BlockId block;
  std::vector<double> energies;
  std::vector<int> exchange;
  std::vector<std::span<const double>> vectors;
  std::vector<double> copies;
  // With the default infinite limit every finite energy is low, and pair()'s second set then has
  // no rows.
  bool low(int level, double limit) const { return energies[static_cast<std::size_t>(level)] <= limit; }
};

LineList::LineList(const VibrationalDipole& dipole, std::vector<BlockId> plan, const LineSelection& selection)
    : plan_(std::move(plan)), selection_(selection), moments_(dipole) {
  for ([[maybe_unused]] const BlockId& b : plan_) assert(b.J <= dipole.kmax());
  // One slot per block of the plan, so a plan index addresses held_ directly and add() can test a
  // slot without a search.
  held_.resize(plan_.size());
}

// Defined here because destroying the unique_ptr elements of held_ needs the complete type Held.
LineList::~LineList() = default;

std::vector<int> LineList::held() const {
  std::vector<int> out;
  for (std::size_t b = 0; b < held_.size(); ++b)
    if (held_[b]) out.push_back(static_cast<int>(b));
  return out;
}

std::size_t LineList::storage_bytes() const {
  std::size_t bytes = moments_.storage_bytes() + lines_.capacity() * sizeof(Line) + T_.capacity() * sizeof(double);
  for (const std::unique_ptr<Held>& h : held_) {
    if (!h) continue;
    bytes += h->energies.capacity() * sizeof(double) + h->exchange.capacity() * sizeof(int) +
             h->vectors.capacity() * sizeof(std::span<const double>) + h->copies.capacity() * sizeof(double);
  }
  return bytes;
}

void LineList::add(int b, const BlockLevels& levels, Vectors vectors, parallel::ThreadTeam& team) {
  assert(b == next_ && b < static_cast<int>(plan_.size()));
  assert(levels.energies.size() == levels.exchange.size() && levels.energies.size() == levels.vectors.size());
  ++next_;
  Held y;
  y.index = b;
  y.block = plan_[static_cast<std::size_t>(b)];
  y.energies.assign(levels.energies.begin(), levels.energies.end());
  y.exchange.assign(levels.exchange.begin(), levels.exchange.end());
  // Only the views are taken here: pairing reads the caller's vectors, so a block that is never
  // held costs no copy of them.
  y.vectors.assign(levels.vectors.begin(), levels.vectors.end());
  for (std::size_t x = 0; x < static_cast<std::size_t>(b); ++x) {
    if (held_[x] && allowed(held_[x]->block, y.block)) pair(*held_[x], y, team);
  }
  // Held while a later block pairs with it; the earlier ones let go when none does.
  const auto later_partner = [&](std::size_t block) {
    // The search starts after b because the pairs with b itself are already done when this is
    // called.
    for (std::size_t c = static_cast<std::size_t>(b) + 1; c < plan_.size(); ++c)
      if (allowed(plan_[block], plan_[c])) return true;
    return false;
  };
  for (std::size_t x = 0; x < static_cast<std::size_t>(b); ++x)
    if (held_[x] && !later_partner(x)) held_[x].reset();
  if (!later_partner(static_cast<std::size_t>(b))) return;
  if (vectors == Vectors::copied) {
    std::size_t total = 0;
    for (const std::span<const double> v : y.vectors) total += v.size();
    // Sized in full before any view is taken: a later reallocation would leave the earlier views
    // dangling.
    y.copies.resize(total);
    std::size_t at = 0;
    for (std::span<const double>& v : y.vectors) {
      std::copy(v.begin(), v.end(), y.copies.begin() + static_cast<std::ptrdiff_t>(at));
      v = std::span<const double>(y.copies).subspan(at, v.size());
      at += v.size();
    }
  }
  // Moving y hands over the heap buffer of `copies`, so the views into it stay valid. Copying a
  // Held instead would leave the new views pointing into the old object's buffer.
  held_[static_cast<std::size_t>(b)] = std::make_unique<Held>(std::move(y));
}

// Splits the level pairs so that none is computed twice. With a limit of 1000, x at 200 and y at
// 300 or 4000 fall in the first set, x at 4000 with y at 300 falls in the second, and 4000 with
// 3000 falls in neither. A low column also guarantees that the lower level of the pair is low,
// whichever side it is on, so no later test of the limit is needed.
void LineList::pair(const Held& x, const Held& y, parallel::ThreadTeam& team) {
  const double limit = selection_.lower_limit;
  // One set: `rows` of block r against the low levels of block c.
  const auto set = [&](const Held& r, const Held& c, bool only_not_low) {
    std::vector<int> columns;
    double top = -std::numeric_limits<double>::infinity();
    for (int i = 0; i < static_cast<int>(c.energies.size()); ++i) {
      if (c.low(i, limit)) {
        columns.push_back(i);
        top = std::max(top, c.energies[static_cast<std::size_t>(i)]);
      }
    }
    std::vector<int> rows;
    for (int i = 0; i < static_cast<int>(r.energies.size()); ++i) {
      if (only_not_low && r.low(i, limit)) continue;
      // A row further than wavenumber_max above the highest column cannot give a line. With top =
      // 500 and a maximum of 1000, a row at 1600 is dropped, since its smallest wavenumber would
      // be 1100.
      if (r.energies[static_cast<std::size_t>(i)] <= top + selection_.wavenumber_max) rows.push_back(i);
    }
    if (rows.empty() || columns.empty()) return;
    std::vector<std::span<const double>> row_vectors, column_vectors;
    for (const int i : rows) row_vectors.push_back(r.vectors[static_cast<std::size_t>(i)]);
    for (const int i : columns) column_vectors.push_back(c.vectors[static_cast<std::size_t>(i)]);
    T_.resize(rows.size() * columns.size());
    moments_.compute(rotational_factors(r.block, c.block), {r.block, row_vectors}, {c.block, column_vectors}, T_, team);
    for (std::size_t p = 0; p < rows.size(); ++p) {
      for (std::size_t q = 0; q < columns.size(); ++q) {
        const int i = rows[p], j = columns[q];
        const double ei = r.energies[static_cast<std::size_t>(i)], ej = c.energies[static_cast<std::size_t>(j)];
        const int xi = r.exchange[static_cast<std::size_t>(i)], xj = c.exchange[static_cast<std::size_t>(j)];
        if (selection_.same_exchange_class && xi != 0 && xj != 0 && xi != xj) continue;
        const bool row_upper = ei > ej;
        const double nu = row_upper ? ei - ej : ej - ei;
        // Equal energies give nu = 0 and are dropped here, so the choice row_upper makes on a tie
        // has no effect. The negated comparison also rejects a NaN.
        if (!(nu > 0.0) || nu < selection_.wavenumber_min || nu > selection_.wavenumber_max) continue;
        // The moments are stored row by row: with 3 columns, p = 2 and q = 1 read element 7.
        const double S = line_strength(T_[p * columns.size() + q], r.block.J, c.block.J);
        Line line;
        line.upper = row_upper ? LevelRef{r.index, i} : LevelRef{c.index, j};
        line.lower = row_upper ? LevelRef{c.index, j} : LevelRef{r.index, i};
        line.wavenumber = nu;
        line.strength = S;
        line.einstein_a = einstein_a(nu, S, row_upper ? r.block.J : c.block.J);
        lines_.push_back(line);
      }
    }
  };
  set(y, x, false);
  set(x, y, true);
}

}  // namespace wexla::linelist
