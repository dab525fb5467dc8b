#include "output/text_columns.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "output/format_string.h"

namespace wexla::output {
namespace {

// " %5d %17.6f  %-3s  %3d%3d%3d": a number, an energy, a name and three
// quantum numbers without blanks between them.
TextColumns level_columns() {
  return TextColumns({{"    #", 0, 5},
                      {"       energy/cm-1", 1, 17},
                      {"  sym", 2, 3, true},
                      {"   v1", 2, 3},
                      {" v2", 0, 3},
                      {" v3", 0, 3}});
}

struct Row {
  int number;
  double energy;
  const char* sym;
  int v1, v2, v3;
};

std::vector<std::string> fields(const Row& r) {
  return {std::to_string(r.number), format("%.6f", r.energy), r.sym,
          std::to_string(r.v1),     std::to_string(r.v2),     std::to_string(r.v3)};
}

// The end column of each whitespace-separated word of a line.
std::vector<std::size_t> word_ends(const std::string& line) {
  std::vector<std::size_t> ends;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] != ' ' && (i + 1 == line.size() || line[i + 1] == ' ')) ends.push_back(i + 1);
  }
  return ends;
}

TEST(TextColumns, AtTheirWidthsTheLinesAreThePrintfFormats) {
  const Row rows[] = {{1, 4634.766719, "A1", 0, 0, 0}, {35, 16401.46127, "B2", 2, 13, 1}};
  TextColumns t = level_columns();
  for (const Row& r : rows) t.add(fields(r));
  StringSink out;
  t.write(out);
  ASSERT_EQ(out.lines.size(), 3u);
  EXPECT_EQ(out.lines[0], "    #       energy/cm-1  sym   v1 v2 v3");
  for (std::size_t i = 0; i < 2; ++i) {
    const Row& r = rows[i];
    EXPECT_EQ(out.lines[i + 1], format("%5d %17.6f  %-3s  %3d%3d%3d", r.number, r.energy, r.sym, r.v1, r.v2, r.v3));
  }
}

// Quantum numbers of 100 and more, an energy of 1e12 cm-1 and a number of six
// digits: each column widens, every row keeps its fields apart and in line
// with the others and with the heading.
TEST(TextColumns, WideFieldsWidenTheirColumnAndNeverRunTogether) {
  const Row rows[] = {{1, 4634.766719, "A1", 0, 0, 0},
                      {2, 1.0e12, "B2", 1, 100, 1},
                      {123456, 1.0e6, "A1", 100, 100, 1000},
                      {4, -1.0e6, "B2", 0, 5, 101}};
  TextColumns t = level_columns();
  for (const Row& r : rows) t.add(fields(r));
  StringSink out;
  t.write(out);
  ASSERT_EQ(out.lines.size(), 5u);
  const std::vector<std::size_t> ends = word_ends(out.lines[1]);
  ASSERT_EQ(ends.size(), 6u) << out.lines[1];
  for (std::size_t i = 1; i < out.lines.size(); ++i) {
    EXPECT_EQ(word_ends(out.lines[i]), ends) << out.lines[i];
    std::istringstream words(out.lines[i]);
    std::vector<std::string> got;
    for (std::string w; words >> w;) got.push_back(w);
    EXPECT_EQ(got, fields(rows[i - 1]));
  }
  // The heading's right-aligned titles end where their fields end; "sym" is
  // left-aligned and "energy/cm-1" ends its column.
  const std::vector<std::size_t> heading = word_ends(out.lines[0]);
  ASSERT_EQ(heading.size(), 6u) << out.lines[0];
  for (const std::size_t c : {0u, 1u, 3u, 4u, 5u}) EXPECT_EQ(heading[c], ends[c]) << c << ": " << out.lines[0];
}

}  // namespace
}  // namespace wexla::output
