// The transitions file: its exact lines and columns, its order, the widest
// values, what the reader gets back and the files it refuses; and the ids of
// the states file that name its levels.
#include "output/transitions_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "common/fatal.h"
#include "output/states_file.h"

namespace wexla::output {
namespace {

// The third record's exponent of -100 makes its A one character wider than the column, while the
// fourth's id and wavenumber fill theirs exactly.
TEST(TransitionsFile, LinesHaveFixedColumnsAndReadBack) {
  std::vector<TransitionRecord> records = {
      {4, 1, 2.5917e-05, 42.371736},         // 1_10 - 0_00 is not a line, but the columns are the file's
      {2, 1, 3.5e-12, 23.794357},            //
      {12, 3, 1.234567e-100, 1594.7462925},  // A below 1e-99: three exponent digits
      {999999999999, 1, 9.99949e9, 99999999.999999},
  };
  // Sorted in place because the read-back loop below compares by index; here it swaps the first
  // two records.
  std::stable_sort(records.begin(), records.end(), transition_before);
  StringSink out;
  write_transitions(records, out);
  const std::vector<std::string> expected = {
      // clang-format off
      "           2            1 3.5000e-12       23.794357",
      "           4            1 2.5917e-05       42.371736",
      "          12            3 1.2346e-100     1594.746292",
      "999999999999            1 9.9995e+09 99999999.999999",
      // clang-format on
  };
  EXPECT_EQ(out.lines, expected);
  // Fields of 12, 12, 10 and 15 characters plus three blanks; the third line comes to 53.
  EXPECT_EQ(out.lines[0].size(), 52u);
  EXPECT_EQ(out.lines[3].size(), 52u);
  std::string text;
  for (const std::string& l : out.lines) text += l + "\n";
  std::istringstream in(text);
  const std::vector<TransitionRecord> back = read_transitions(in, "t.trans");
  ASSERT_EQ(back.size(), records.size());
  for (std::size_t i = 0; i < back.size(); ++i) {
    EXPECT_EQ(back[i].upper, records[i].upper);
    EXPECT_EQ(back[i].lower, records[i].lower);
    // Four decimals in the mantissa leave a relative error of up to 5e-5, and six decimals in the
    // wavenumber an absolute one of up to 5e-7.
    EXPECT_NEAR(back[i].einstein_a, records[i].einstein_a, 5e-5 * records[i].einstein_a);
    EXPECT_NEAR(back[i].wavenumber, records[i].wavenumber, 5e-7);
  }
}

// The record with the largest ids comes first, as 5.0 is the lowest wavenumber; at 10.0, upper 3
// precedes 5, and between the two with upper 3 the lower id decides.
TEST(TransitionsFile, OrderIsWavenumberThenUpperThenLower) {
  std::vector<TransitionRecord> r = {{5, 2, 1, 10.0}, {3, 2, 1, 10.0}, {3, 1, 1, 10.0}, {9, 9, 1, 5.0}};
  std::stable_sort(r.begin(), r.end(), transition_before);
  const std::vector<TransitionRecord> expected = {{9, 9, 1, 5.0}, {3, 1, 1, 10.0}, {3, 2, 1, 10.0}, {5, 2, 1, 10.0}};
  EXPECT_EQ(r, expected);
}

TEST(TransitionsFile, ReaderRefusesWhatIsNotATransition) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"1 2 3e-5\n", "t.trans: line 1: 3 fields, expected 4 (upper id, lower id, A, wavenumber)"},
      {"1 2 3e-5 10.0\n0 2 3e-5 10.0\n",
       "t.trans: line 2: the upper id \"0\" is not an id (a whole number of at least 1)"},
      {"1 -2 3e-5 10.0\n", "t.trans: line 1: the lower id \"-2\" is not an id (a whole number of at least 1)"},
      {"1 2 nan 10.0\n", "t.trans: line 1: A \"nan\" is not a finite number"},
      {"1 2 3e-5 10.0x\n", "t.trans: line 1: the wavenumber \"10.0x\" is not a finite number"},
  };
  for (const auto& c : cases) {
    std::istringstream in(c.text);
    try {
      read_transitions(in, "t.trans");
      // Reached only when the reader returns instead of throwing.
      ADD_FAILURE() << "accepted " << c.text;
    } catch (const Fatal& f) {
      EXPECT_EQ(f.line(), c.message);
      EXPECT_EQ(f.status(), kIoStatus);
    }
  }
}

// The ids of the levels are their lines in the states file.
TEST(StatesFile, IdsAreTheLinesOfTheFile) {
  const std::vector<StateLevel> levels = {
      {42.371736, 3, 1, 1, "B2", 0, 0, 0, 1, 0},
      {0.0, 1, 0, 1, "A1", 0, 0, 0, 0, 0},
      {23.794357, 3, 1, -1, "B1", 0, 0, 0, 0, 1},
      {23.794357, 1, 1, 1, "A1", 0, 0, 0, 0, 1},
  };
  // 0.0 gets id 1 and 42.371736 id 4; the pair tied at 23.794357 gets 3 and 2, so the one given
  // last comes first.
  const std::vector<std::int64_t> ids = state_ids(levels);
  EXPECT_EQ(ids, (std::vector<std::int64_t>{4, 1, 3, 2}));
  StringSink out;
  write_states(levels, out);
  // Ids start at 1, indices at 0. The levels go in unsorted, so write_states must arrive at the
  // same order as state_ids.
  for (std::size_t i = 0; i < levels.size(); ++i) EXPECT_EQ(out.lines[ids[i] - 1], state_line(ids[i], levels[i]));
}

}  // namespace
}  // namespace wexla::output
