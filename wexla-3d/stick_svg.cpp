/*
 * Draws the levels of a J = 0 table as sticks on one SVG page and passes it to a line sink. The
 * largest energy to show is settled first, because the axes and the sticks share the scale built
 * from it. The rows are then walked once in table order, and each gives a line with a tooltip and,
 * where a label row has space, a rotated label. Finishing the document comes last.
 */
#include "wexla-3d/stick_svg.h"

#include <cmath>
#include <string>

#include "output/format_string.h"
#include "output/svg.h"

namespace wexla::app3d {

using output::format;
namespace svg = output::svg;

namespace {

constexpr int kWidth = 1100;
constexpr int kHeight = 680;
// A1 sticks rise from the middle line, B2 sticks hang from it.
constexpr double kLeft = 70, kRight = 1070, kMid = 320, kReach = 100, kAxis = 600;
constexpr const char* kA1Colour = "#1f5fbf";
constexpr const char* kB2Colour = "#d0312d";

}  // namespace

void write_spectrum_svg(const problem::Table& t, LineSink& out) {
  double top = t.limit_cm1;
  // A row above the limit stretches the axis, so its stick still lies on the page.
  for (const problem::LevelRow& r : t.rows) top = std::fmax(top, r.above_lowest_cm1);
  // Written as a negation so that NaN is caught along with zero; a zero span would leave the scale
  // without width.
  if (!(top > 0)) top = 1.0;
  const double lo = 0.0;
  const double hi = top;
  // One percent of padding keeps the end sticks off the frame: for a top of 5000 the scale runs
  // from -50 to 5050.
  const svg::Scale x{lo - 0.01 * (hi - lo), hi + 0.01 * (hi - lo), kLeft, kRight};

  int a1 = 0;
  for (const problem::LevelRow& r : t.rows) a1 += r.key.exchange == rovib::Block::a1 ? 1 : 0;
  const int n = static_cast<int>(t.rows.size());
  const std::string molecule = rovib::common_name(t.molecule());
  const bool one_block = !t.exchange_symmetry();
  const std::string title =
      one_block ? format("J = 0 levels of %s up to %.0f cm-1 above the lowest: %d A'", molecule.c_str(), t.limit_cm1, n)
                : format("J = 0 levels of %s up to %.0f cm-1 above the lowest: %d A1, %d B2", molecule.c_str(),
                         t.limit_cm1, a1, n - a1);
  svg::Document doc(out, kWidth, kHeight, title);
  doc.add("<text x=\"" + svg::px(kLeft) + "\" y=\"28\" font-size=\"17\" font-weight=\"bold\">" + svg::escape(title) +
          "</text>");
  doc.add("<text x=\"" + svg::px(kLeft) + "\" y=\"48\" fill=\"#444\">" +
          svg::escape(one_block ? "one stick per level (A', no exchange symmetry); labels v1 v2 v3, \"?\" where "
                                  "the rule does not decide"
                                : "one stick per level: A1 (symmetric under the exchange of the hydrogens) up, "
                                  "B2 down; labels v1 v2 v3, \"?\" where the rule does not decide") +
          "</text>");

  // Axes: the energy axis with ticks, the middle line the sticks start from.
  svg::stick_axes(doc, {kLeft, kRight, kMid, kReach, kAxis}, x, lo, hi, "energy above the lowest level / cm-1",
                  kA1Colour, kB2Colour);

  // Sticks; their labels, vertical, in up to three rows where they do not collide.
  svg::LabelRows rows_up, rows_down;
  for (const problem::LevelRow& r : t.rows) {
    const double p = x(r.above_lowest_cm1);
    // Testing against B2 rather than for A1 lets the A' levels of a molecule without exchange
    // symmetry rise too.
    const bool up = r.key.exchange != rovib::Block::b2;
    const char* colour = up ? kA1Colour : kB2Colour;
    const std::string label = problem::label_text(r.label);
    doc.add("<line class=\"level\" x1=\"" + svg::px(p) + "\" y1=\"" + svg::px(up ? kMid - kReach : kMid) + "\" x2=\"" +
            svg::px(p) + "\" y2=\"" + svg::px(up ? kMid : kMid + kReach) + "\" stroke=\"" + colour +
            "\" stroke-width=\"1.6\"><title>" +
            svg::escape(format("level %d: %.6f cm-1, %.6f above the lowest, %s, v1 v2 v3 = %s", r.number, r.energy_cm1,
                               r.above_lowest_cm1, r.symmetry, label.c_str())) +
            "</title></line>");
    const double half = 6.5;  // half the width of a vertical label
    // A negative row means no space was found; the stick then stays unlabelled but keeps its
    // tooltip.
    if (const int row = (up ? rows_up : rows_down).place(p, half); row >= 0) {
      // Rows step away from the stick's free end: 216, 168, 120 going up and 424, 472, 520 going
      // down.
      const double ly = up ? kMid - kReach - 4 - 48 * row : kMid + kReach + 4 + 48 * row;
      // Turned by -90 degrees the text reads upwards, so "start" makes it grow up from ly and
      // "end" makes it hang below.
      doc.add("<text class=\"label\" x=\"" + svg::px(p + 4) + "\" y=\"" + svg::px(ly) +
              "\" font-size=\"10\" text-anchor=\"" + (up ? "start" : "end") + "\" transform=\"rotate(-90 " +
              svg::px(p + 4) + " " + svg::px(ly) + ")\">" + svg::escape(label) + "</text>");
    }
  }
  doc.finish();
}

}  // namespace wexla::app3d
