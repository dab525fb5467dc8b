/*
 * Turns signs of an unfinished run into warning sentences and formats level numbers for them.
 * check_blocks() goes through the solved blocks, counts the levels each has in the table, compares
 * the count with the expected one and records a failure for each block that did not converge.
 * level_list() is a separate helper that shortens ascending level numbers to ranges.
 */
#include "wexla-3d/diagnosis.h"

#include <algorithm>
#include <cmath>

#include "common/format.h"
#include "lanczos/solver.h"
#include "output/format_string.h"
#include "rovib/well.h"

namespace wexla::app3d {

using output::format;

namespace {

// What a block that stopped early may miss, in words.
std::string missing_text(int found, int unexplained, double expected) {
  // With 40.4 levels expected and 37 found, beyond is 3: 2 unexplained values give "at least 2 and
  // up to about 3 missing", 3 give "at least 3 missing". The max keeps it at zero when more were
  // found than expected.
  const int beyond = static_cast<int>(std::max(0.0, std::round(expected) - found));
  if (unexplained > 0) {
    return beyond > unexplained ? format("at least %d and up to about %d missing", unexplained, beyond)
                                : format("at least %d missing", unexplained);
  }
  return beyond > 0 ? format("up to about %d missing (new levels were still appearing)", beyond)
                    : std::string("more may be missing (new levels were still appearing)");
}

}  // namespace

void check_blocks(const Table& t, std::optional<int> max_steps, Diagnosis& d) {
  const rovib::LevelCount expected = rovib::expected_levels(
      t.limit_cm1, rovib::frequency_scale_of(t.molecule.zero_point_cm1, t.molecule.m1, t.molecule.m3));
  // The default is read from a fresh Settings, so the sentence follows it if it changes.
  const std::string cap = max_steps ? format("--max-steps %d", *max_steps)
                                    : format("%d steps, the default of --max-steps", lanczos::Settings().max_steps);
  for (const BlockSummary& s : solved_runs(t)) {
    if (s.converged) continue;
    const char* name = rovib::block_name(s.block);
    int found = 0;
    for (const LevelRow& r : t.rows) found += r.block == s.block ? 1 : 0;
    // A block that is neither A1 nor B2 holds the levels of both, hence the sum.
    const double block_expected = s.block == rovib::Block::a1   ? expected.a1
                                  : s.block == rovib::Block::b2 ? expected.b2
                                                                : expected.a1 + expected.b2;
    std::string line = format(
        "%s block stopped at the step cap (%s) before its levels up to %s cm-1 above the lowest were complete: "
        "%d found, %s",
        name, cap.c_str(), short_fixed(t.limit_cm1, 1).c_str(), found,
        missing_text(found, s.unexplained, block_expected).c_str());
    // An empty B2 block does not leave the lowest level open, so it gets no such addition.
    if (s.block != rovib::Block::b2 && found == 0) {
      line += std::string("; without an ") + name + " level the lowest level, and the limit it fixes, are not known";
    }
    d.fail(line + " (raise --max-steps, or --bound-max)");
  }
  if (t.rows.empty()) d.fail("no level was found: the table is empty");
}

std::string level_list(std::span<const int> numbers) {
  constexpr std::size_t kShown = 12;
  std::vector<std::string> items;
  std::size_t i = 0;
  // Each pass takes one run of consecutive numbers: 3, 5, 6, 7, 8, 9, 12 gives the items "3",
  // "5-9" and "12". The cap counts items, not levels, and i ends at the first number not shown.
  while (i < numbers.size() && items.size() < kShown) {
    std::size_t j = i;
    while (j + 1 < numbers.size() && numbers[j + 1] == numbers[j] + 1) ++j;
    items.push_back(j == i ? std::to_string(numbers[i])
                           : std::to_string(numbers[i]) + "-" + std::to_string(numbers[j]));
    i = j + 1;
  }
  std::string text = numbers.size() == 1 ? "level " : "levels ";
  for (std::size_t k = 0; k < items.size(); ++k) {
    // "and" is used only if the list was shown to its end; a shortened list goes on with commas to
    // the "..." part.
    const bool last = k + 1 == items.size() && i == numbers.size();
    text += (k == 0 ? "" : last ? " and " : ", ") + items[k];
  }
  if (i < numbers.size()) text += ", ... (" + std::to_string(numbers.size()) + " levels)";
  return text;
}

}  // namespace wexla::app3d
