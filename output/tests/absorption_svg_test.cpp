// The absorption picture: well-formed, the bands ranked and coloured with
// their legend, the strongest line of each coloured band labelled, one stick
// per pixel column and colour however many lines there are, the lines below
// the decades drawn counted, and an empty list said.
#include "output/absorption_svg.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/support/xml.h"

namespace wexla::output {
namespace {

std::string picture(const std::vector<AbsorptionLine>& lines) {
  StringSink out;
  write_absorption_svg(lines, "absorption of H2O at 296 K", "3 lines", out);
  std::string text;
  for (const std::string& l : out.lines) text += l + "\n";
  return text;
}

std::size_t count_of(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

TEST(AbsorptionSvg, BandsColouredLabelledAndInTheLegend) {
  const std::vector<AbsorptionLine> lines = {
      {23.79, 1e-19, "(000)-(000)", "1_01 <- 0_00"}, {1594.7, 3e-20, "(010)-(000)", "1_01 <- 1_10 & <more>"},
      {1650.0, 1e-21, "(010)-(000)", "weaker"},      {3756.0, 2e-20, "(001)-(000)", "c"},
      {3000.0, 1e-35, "(001)-(000)", "far below"},
  };
  const std::string svg = picture(lines);
  EXPECT_EQ(testing::xml_fault(svg), "");
  EXPECT_EQ(count_of(svg, "<line class=\"line\""), 4u);
  EXPECT_NE(svg.find("1 lines below 1e-29 not drawn"), std::string::npos);
  EXPECT_NE(svg.find("1_01 &lt;- 1_10 &amp; &lt;more&gt;"), std::string::npos);
  // Each band once in the legend and once as a label; ranked by the strongest line.
  for (const char* band : {"(000)-(000)", "(010)-(000)", "(001)-(000)"}) EXPECT_EQ(count_of(svg, band), 2u) << band;
  EXPECT_LT(svg.find("(000)-(000)"), svg.find("(010)-(000)"));
  EXPECT_LT(svg.find("(010)-(000)"), svg.find("(001)-(000)"));
  EXPECT_EQ(count_of(svg, "<text class=\"band\""), 3u);
  EXPECT_NE(svg.find(">1e-19<"), std::string::npos);
  EXPECT_NE(svg.find(">1e-29<"), std::string::npos);
}

TEST(AbsorptionSvg, ManyLinesGiveOneStickPerColumnAndColour) {
  std::vector<AbsorptionLine> lines;
  for (int i = 0; i < 200000; ++i) {
    const double nu = 1000.0 + 0.01 * i;
    lines.push_back(
        {nu, 1e-22 * (1.0 + std::sin(0.37 * i) * std::sin(0.37 * i)), i % 2 ? "(010)-(000)" : "(020)-(010)", "l"});
  }
  const std::string svg = picture(lines);
  EXPECT_EQ(testing::xml_fault(svg), "");
  // The lines' 942 pixel columns (980 less the margins) and two colours.
  const std::size_t sticks = count_of(svg, "<line class=\"line\"");
  EXPECT_GE(sticks, 1880u);
  EXPECT_LE(sticks, 1890u);
  EXPECT_LT(svg.size(), 400000u);
}

TEST(AbsorptionSvg, NoLinesIsSaid) {
  const std::string svg = picture({});
  EXPECT_EQ(testing::xml_fault(svg), "");
  EXPECT_NE(svg.find(">no lines<"), std::string::npos);
  EXPECT_EQ(count_of(svg, "<line class=\"line\""), 0u);
}

}  // namespace
}  // namespace wexla::output
