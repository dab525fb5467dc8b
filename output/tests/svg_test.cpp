// The shared pieces of the stick pictures.
#include "output/svg.h"

#include <gtest/gtest.h>

#include <vector>

namespace wexla::output {
namespace {

TEST(LabelRows, ALabelTakesTheFirstRowItClearsAndIsDroppedWhenNoneHasRoom) {
  const struct {
    double centre, half;
    int row;
  } labels[] = {
      {100, 5, 0},                   // empty rows: the first; row 0 ends at 105
      {109, 5, 1},                   // overlaps row 0; row 1 ends at 114
      {110, 5, 2},                   // touching row 0's end is no clearance; row 2 ends at 115
      {110, 5, -1},                  // no room: left out, and no row changes
      {110, 5, -1},  {110.5, 5, 0},  // clears row 0 by a hair; it ends at 115.5
      {119.5, 5, 1},                 // short of row 0, clear of row 1
      {200, 1, 0},
  };
  svg::LabelRows rows;
  for (const auto& l : labels) {
    SCOPED_TRACE(l.centre);
    EXPECT_EQ(rows.place(l.centre, l.half), l.row);
  }
}

}  // namespace
}  // namespace wexla::output
