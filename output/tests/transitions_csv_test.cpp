// The transitions as CSV: the header, a row with both levels in full and
// numbers that read back to the same bits, the intensity left empty without
// a temperature, and neither ortho nor para as "-".
#include "output/transitions_csv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace wexla::output {
namespace {

std::vector<std::string> fields(const std::string& row) {
  std::vector<std::string> out;
  std::stringstream in(row);
  for (std::string f; std::getline(in, f, ',');) out.push_back(f);
  if (!row.empty() && row.back() == ',') out.push_back("");
  return out;
}

TEST(TransitionsCsv, HeaderAndRowsCarryBothLevelsAndFullPrecision) {
  const CsvLevel up{3, 1, -1, "B1", "ortho", 0, 0, 0, 0, 1, 23.794357123456789};
  const CsvLevel lo{1, 0, 1, "A1", "para", 0, 0, 0, 0, 0, 0.0};
  const CsvLevel hdo{7, 2, 1, "A'", "", 0, 1, 0, 1, 2, 1500.25};
  const std::vector<CsvTransition> rows = {
      {up, lo, 23.794357123456789, 0.1 + 0.2, 2.5917e-05, 1.0 / 3.0},
      {hdo, lo, 1500.25, 7.0, 1e-300, std::nullopt},
  };
  StringSink out;
  write_transitions_csv(rows, out);
  ASSERT_EQ(out.lines.size(), 3u);
  EXPECT_EQ(out.lines[0], kTransitionsCsvHeader);
  EXPECT_EQ(fields(out.lines[0]).size(), 26u);
  EXPECT_EQ(out.lines[1],
            "3,1,1,-,B1,ortho,0,0,0,0,1,23.794357123456788,0,+,A1,para,0,0,0,0,0,0.0,23.794357123456788,"
            "0.30000000000000004,2.5917e-05,0.3333333333333333");
  EXPECT_EQ(out.lines[2], "7,1,2,+,A',-,0,1,0,1,2,1500.25,0,+,A1,para,0,0,0,0,0,0.0,1500.25,7.0,1e-300,");
  const std::vector<std::string> f = fields(out.lines[1]);
  ASSERT_EQ(f.size(), 26u);
  EXPECT_EQ(std::strtod(f[23].c_str(), nullptr), 0.1 + 0.2);
  EXPECT_EQ(std::strtod(f[25].c_str(), nullptr), 1.0 / 3.0);
  EXPECT_EQ(fields(out.lines[2]).size(), 26u);
  EXPECT_EQ(fields(out.lines[2])[25], "");
}

}  // namespace
}  // namespace wexla::output
