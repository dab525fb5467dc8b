// The picture of the rotational ladders: well-formed, every level labelled,
// ortho and para told apart, labels of close levels kept apart.
#include "output/ladder_svg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/xml.h"

namespace wexla::output {
namespace {

// Water's legend: ortho and para with their weights.
const LadderLegend kWaterLegend = {
    {{"ortho", "ortho (nuclear spin weight 3)"}, {"para", "para (nuclear spin weight 1)"}}, "neither ortho nor para"};

std::string picture(const std::vector<LadderLevel>& levels, const char* title = "ladders",
                    const LadderLegend& legend = kWaterLegend) {
  StringSink out;
  write_ladder_svg(levels, title, legend, out);
  std::string text;
  for (const std::string& l : out.lines) text += l + "\n";
  return text;
}

std::size_t count_of(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

// Water's ground state to J = 2 and the bend's J = 0 and 1.
const std::vector<LadderLevel> kWater = {
    {0, 0, 0, 0.0, "0 0 0", "para", false},      {1, 0, 1, 23.79, "0 0 0", "ortho", false},
    {1, 1, 1, 37.14, "0 0 0", "para", false},    {1, 1, 0, 42.37, "0 0 0", "ortho", false},
    {2, 0, 2, 70.09, "0 0 0", "para", false},    {2, 1, 2, 79.50, "0 0 0", "ortho", false},
    {2, 1, 1, 95.18, "0 0 0", "para", false},    {2, 2, 1, 134.90, "0 0 0", "ortho", false},
    {2, 2, 0, 136.16, "0 0 0", "para", true},    {0, 0, 0, 1594.75, "0 1 0", "para", false},
    {1, 0, 1, 1618.56, "0 1 0", "ortho", false}, {1, 1, 1, 1634.97, "0 1 0", "para", false},
};

TEST(LadderSvg, LabelTextIsJThenKaKc) {
  const struct {
    LadderLevel level;
    const char* text;
  } cases[] = {
      {{2, 1, 2, 0, "", "", false}, "2_12"},
      {{2, 2, 0, 0, "", "", true}, "2_20?"},
      {{10, 1, 10, 0, "", "", false}, "10_1,10"},
      {{0, 0, 0, 0, "", "", false}, "0_00"},
  };
  for (const auto& c : cases) EXPECT_EQ(ladder_label(c.level), c.text);
}

TEST(LadderSvg, EveryLevelLabelledInItsParentsPanelWithOrthoAndParaInTheLegend) {
  const std::string svg = picture(kWater, "water <J = 0..2> & more");
  EXPECT_EQ(testing::xml_fault(svg), "");
  EXPECT_NE(svg.find("water &lt;J = 0..2&gt; &amp; more"), std::string::npos);
  EXPECT_EQ(count_of(svg, "<line class=\"level\""), kWater.size());
  EXPECT_EQ(count_of(svg, "<text class=\"label\""), kWater.size());
  for (const LadderLevel& l : kWater) {
    SCOPED_TRACE(ladder_label(l));
    EXPECT_NE(svg.find("<title>" + ladder_label(l) + ", v1 v2 v3 = " + l.parent + ", " + l.spin), std::string::npos);
  }
  // Ortho and para in two colours, both named in the legend; two panels, the
  // ground state's first.
  EXPECT_NE(svg.find("class=\"legend\" x=\"50.00\" y=\"54.00\">ortho"), std::string::npos);
  EXPECT_NE(svg.find(">para (nuclear spin weight 1)</text>"), std::string::npos);
  EXPECT_EQ(count_of(svg, "stroke=\"#d0312d\" stroke-width=\"2\""), 5u);  // ortho
  EXPECT_EQ(count_of(svg, "stroke=\"#1f5fbf\" stroke-width=\"2\""), 7u);  // para
  const auto ground = svg.find("v1 v2 v3 = 0 0 0</text>"), bend = svg.find("v1 v2 v3 = 0 1 0</text>");
  ASSERT_NE(ground, std::string::npos);
  ASSERT_NE(bend, std::string::npos);
  EXPECT_LT(ground, bend);
  // The uncertain level's label ends in "?".
  EXPECT_EQ(count_of(svg, "<tspan dy=\"-3\">?</tspan>"), 1u);
}

TEST(LadderSvg, WithoutExchangeSymmetryOneColourAndALegendSayingSo) {
  std::vector<LadderLevel> hdo = kWater;
  for (LadderLevel& l : hdo) l.spin.clear();
  hdo.push_back({3, 0, 3, 140.0, "<&\"'>", "", false});  // a parent text that needs escaping
  const std::string svg = picture(hdo, "ladders", {{}, "no ortho or para: no exchange symmetry"});
  EXPECT_EQ(testing::xml_fault(svg), "");
  EXPECT_NE(svg.find("no ortho or para: no exchange symmetry"), std::string::npos);
  EXPECT_EQ(svg.find("#d0312d"), std::string::npos);
  EXPECT_EQ(svg.find("#1f5fbf"), std::string::npos);
  EXPECT_NE(svg.find("v1 v2 v3 = &lt;&amp;&quot;&apos;&gt;"), std::string::npos);
}

// The y of each level's label, in the order written.
std::vector<double> label_ys(const std::string& svg) {
  std::vector<double> ys;
  for (std::size_t p = svg.find("<text class=\"label\""); p != std::string::npos;
       p = svg.find("<text class=\"label\"", p + 1)) {
    const std::size_t y = svg.find(" y=\"", p) + 4;
    ys.push_back(std::strtod(svg.c_str() + y, nullptr));
  }
  return ys;
}

// Levels of one J a fraction of a cm-1 apart, at the bottom and at the top of
// the panel: their labels stay a line apart and inside the panel.
TEST(LadderSvg, LabelsOfCloseLevelsKeepApartInsideThePanel) {
  std::vector<LadderLevel> close;
  for (int n = 0; n < 6; ++n) close.push_back({3, n / 2, 3 - n / 2, 500.0 + 0.1 * n, "0 0 0", "para", false});
  for (int n = 0; n < 6; ++n) close.push_back({3, n / 2, 4 - n / 2, 900.0 + 0.1 * n, "0 0 0", "ortho", false});
  const std::string svg = picture(close);
  EXPECT_EQ(testing::xml_fault(svg), "");
  std::vector<double> ys = label_ys(svg);
  ASSERT_EQ(ys.size(), close.size());
  std::sort(ys.begin(), ys.end());
  for (std::size_t m = 1; m < ys.size(); ++m) EXPECT_GE(ys[m] - ys[m - 1], 11.0 - 1e-9) << m;
  // Inside the frame of the panel: kTop + 24 = 104 to 104 + 496.
  EXPECT_GT(ys.front(), 104.0);
  EXPECT_LT(ys.back(), 600.0 + 4);
  EXPECT_NE(svg.find("<line x1="), std::string::npos);  // leaders join moved labels to their bars
}

// The legend is the one given, whatever levels are drawn: D2O's levels all
// ortho still show para's weight, 3; levels of no class get the grey key.
TEST(LadderSvg, TheLegendIsTheMoleculesWhateverLevelsAreDrawn) {
  const LadderLegend d2o = {{{"ortho", "ortho (nuclear spin weight 6)"}, {"para", "para (nuclear spin weight 3)"}},
                            "neither ortho nor para"};
  const std::vector<LadderLevel> ortho_only = {{0, 0, 0, 0.0, "0 0 0", "ortho", false},
                                               {1, 1, 1, 20.27, "0 0 0", "ortho", false}};
  std::string svg = picture(ortho_only, "D2O", d2o);
  EXPECT_NE(svg.find(">ortho (nuclear spin weight 6)</text>"), std::string::npos);
  EXPECT_NE(svg.find(">para (nuclear spin weight 3)</text>"), std::string::npos);
  EXPECT_EQ(svg.find("neither ortho nor para"), std::string::npos);
  EXPECT_EQ(count_of(svg, "stroke=\"#d0312d\" stroke-width=\"2\""), 2u);
  // Levels whose class the legend does not have are grey, and the grey key says why.
  const LadderLegend unknown = {{{"even under the exchange", "even under the exchange (nuclear spin weight not known)"},
                                 {"odd under the exchange", "odd under the exchange (nuclear spin weight not known)"}},
                                "neither even nor odd"};
  std::vector<LadderLevel> custom = {{0, 0, 0, 0.0, "0 0 0", "even under the exchange", false},
                                     {1, 0, 1, 20.0, "0 0 0", "odd under the exchange", false}};
  svg = picture(custom, "custom", unknown);
  EXPECT_EQ(testing::xml_fault(svg), "");
  EXPECT_NE(svg.find(">odd under the exchange (nuclear spin weight not known)</text>"), std::string::npos);
  EXPECT_EQ(svg.find("neither even nor odd"), std::string::npos);
  EXPECT_NE(svg.find("v1 v2 v3 = 0 0 0, odd under the exchange, "), std::string::npos);
  custom.push_back({1, 1, 1, 30.0, "0 0 0", "", false});
  svg = picture(custom, "custom", unknown);
  EXPECT_NE(svg.find(">neither even nor odd</text>"), std::string::npos);
  EXPECT_EQ(count_of(svg, "stroke=\"#333333\" stroke-width=\"2\""), 1u);
}

// The x range and y of each level's bar, in the order written.
struct Bar {
  double x1, x2, y;
};
std::vector<Bar> bars(const std::string& svg) {
  std::vector<Bar> out;
  const auto number = [&](std::size_t from, const char* attribute) {
    return std::strtod(svg.c_str() + svg.find(attribute, from) + std::strlen(attribute), nullptr);
  };
  for (std::size_t p = svg.find("<line class=\"level\""); p != std::string::npos;
       p = svg.find("<line class=\"level\"", p + 1))
    out.push_back({number(p, " x1=\""), number(p, " x2=\""), number(p, " y1=\"")});
  return out;
}

// A K doublet a hundredth of a cm-1 apart (water's 6_61/6_60) and a triple
// lie on one pixel row: their bars share the width of one bar side by side,
// each with its tooltip and label; a lone level keeps the whole width.
TEST(LadderSvg, NearDegenerateLevelsShowEachTheirOwnBar) {
  const std::vector<LadderLevel> levels = {
      {6, 0, 6, 446.70, "0 0 0", "ortho", false},   {6, 6, 1, 1045.06, "0 0 0", "para", false},
      {6, 6, 0, 1045.07, "0 0 0", "ortho", false},  {7, 5, 3, 1210.00, "0 0 0", "para", false},
      {7, 5, 2, 1210.001, "0 0 0", "ortho", false}, {7, 6, 2, 1210.002, "0 0 0", "para", true},
  };
  const std::string svg = picture(levels);
  EXPECT_EQ(testing::xml_fault(svg), "");
  const std::vector<Bar> b = bars(svg);
  ASSERT_EQ(b.size(), levels.size());
  EXPECT_NEAR(b[0].x2 - b[0].x1, 26.0, 1e-9);  // alone: the whole bar
  // Each group on one row, its bars within the one bar's width and apart.
  for (const auto& [first, end] : {std::pair{1, 3}, std::pair{3, 6}}) {
    double lo = 1e9, hi = -1e9;
    std::vector<std::pair<double, double>> spans;
    for (int m = first; m < end; ++m) {
      EXPECT_NEAR(b[m].y, b[first].y, 2.0);
      lo = std::min(lo, b[m].x1);
      hi = std::max(hi, b[m].x2);
      spans.emplace_back(b[m].x1, b[m].x2);
    }
    EXPECT_LE(hi - lo, 26.0 + 1e-9);
    std::sort(spans.begin(), spans.end());
    for (std::size_t k = 1; k < spans.size(); ++k) EXPECT_LT(spans[k - 1].second, spans[k].first) << first;
  }
  for (const LadderLevel& l : levels) EXPECT_NE(svg.find("<title>" + ladder_label(l) + ","), std::string::npos);
  EXPECT_EQ(count_of(svg, "<text class=\"label\""), levels.size());
  EXPECT_EQ(count_of(svg, "<polyline "), 3u);  // the leaders of the pieces left of the lowest
}

TEST(LadderSvg, NoLevelsGiveAPictureSayingSo) {
  const std::string svg = picture({});
  EXPECT_EQ(testing::xml_fault(svg), "");
  EXPECT_NE(svg.find(">no levels</text>"), std::string::npos);
}

}  // namespace
}  // namespace wexla::output
