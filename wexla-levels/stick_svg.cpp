#include "wexla-levels/stick_svg.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "output/format_string.h"
#include "output/svg.h"

namespace wexla {

using output::format;
namespace svg = output::svg;

namespace {

constexpr int kWidth = 1000;
constexpr int kHeight = 500;
// A1 sticks rise from the middle line, B2 sticks hang from it, mixed ones cross
// it: the two members of a near-coincident pair stay visible.
constexpr double kLeft = 70, kRight = 970, kMid = 265, kReach = 115, kAxis = 420;

}  // namespace

const char* symmetry_colour(Symmetry s) {
  switch (s) {
    case Symmetry::a1: return "#1f5fbf";
    case Symmetry::b2: return "#d0312d";
    case Symmetry::mixed: break;
  }
  return "#7f7f7f";
}

void write_spectrum_svg(const LevelTable& table, LineSink& out) {
  const Thresholds& t = table.thresholds;
  const double hi = t.emax;
  // The axis starts at a tick a little below level 1.
  double lo = 0.0;
  if (!table.levels.empty() && table.levels.front().energy < hi) {
    const double first = table.levels.front().energy;
    const double start = first - 0.03 * (hi - first) - 1e-9;
    const auto probe = svg::linear_ticks(start, hi, 12);
    const double step = probe.size() > 1 ? probe[1] - probe[0] : hi - start;
    lo = std::floor(start / step) * step;
  }
  if (!(hi > lo)) lo = hi - 1.0;
  const svg::Scale x{lo, hi, kLeft, kRight};

  int count[3] = {0, 0, 0};
  for (const Level& lv : table.levels) ++count[static_cast<int>(lv.symmetry)];
  const std::string title =
      format("Stretching levels below %.0f cm-1: %zu converged levels (kl = %d)", hi, table.levels.size(), table.kl);
  svg::Document doc(out, kWidth, kHeight, title);
  doc.add("<text x=\"" + svg::px(kLeft) + "\" y=\"28\" font-size=\"17\" font-weight=\"bold\">" + svg::escape(title) +
          "</text>");
  doc.add(
      "<text x=\"" + svg::px(kLeft) + "\" y=\"48\" fill=\"#444\">" +
      svg::escape(format("from %s and %s; one stick per level: A1 up, B2 down, mixed across; numbers = level numbers",
                         table.report_name.c_str(), table.coefficient_name.c_str())) +
      "</text>");

  // Legend, in one row under the title.
  const char* names[3] = {"A1 (symmetric under exchange of the bonds)", "B2 (antisymmetric)", "mixed / uncertain"};
  const Symmetry syms[3] = {Symmetry::a1, Symmetry::b2, Symmetry::mixed};
  double lx = kLeft;
  for (int j = 0; j < 3; ++j) {
    const std::string text = format("%s: %d", names[j], count[j]);
    doc.add("<line class=\"legend\" x1=\"" + svg::px(lx) + "\" y1=\"70\" x2=\"" + svg::px(lx + 24) +
            "\" y2=\"70\" stroke=\"" + symmetry_colour(syms[j]) + "\" stroke-width=\"3\"/>");
    doc.add("<text x=\"" + svg::px(lx + 30) + "\" y=\"74\">" + svg::escape(text) + "</text>");
    lx += 30 + 7.0 * static_cast<double>(text.size()) + 24;
  }

  // Energy axis with ticks, below the sticks; the middle line they start from.
  svg::stick_axes(doc, {kLeft, kRight, kMid, kReach, kAxis}, x, lo, hi, "energy / cm-1", symmetry_colour(Symmetry::a1),
                  symmetry_colour(Symmetry::b2));

  // Sticks, and their numbers in up to three rows (above the A1 sticks, below
  // the B2 ones) where they do not collide.
  svg::LabelRows rows_up, rows_down;
  for (const Level& lv : table.levels) {
    const double px = x(lv.energy);
    const bool up = lv.symmetry != Symmetry::b2;
    const bool down = lv.symmetry != Symmetry::a1;
    const double y1 = up ? kMid - kReach : kMid;
    const double y2 = down ? kMid + kReach : kMid;
    doc.add("<line class=\"level\" x1=\"" + svg::px(px) + "\" y1=\"" + svg::px(y1) + "\" x2=\"" + svg::px(px) +
            "\" y2=\"" + svg::px(y2) + "\" stroke=\"" + symmetry_colour(lv.symmetry) + "\" stroke-width=\"2\"><title>" +
            svg::escape(format("level %d: %.6f cm-1 (%.6f above level 1), %s, bound %.1e cm-1, %d copies", lv.number,
                               lv.energy, lv.above_lowest, symmetry_name(lv.symmetry), lv.bound, lv.copies)) +
            "</title></line>");
    const std::string label = std::to_string(lv.number);
    const double half = 3.8 * static_cast<double>(label.size()) + 2;
    if (const int row = (up ? rows_up : rows_down).place(px, half); row >= 0) {
      const double ly = up ? kMid - kReach - 6 - 15 * row : kMid + kReach + 15 + 15 * row;
      doc.add("<text x=\"" + svg::px(px) + "\" y=\"" + svg::px(ly) + "\" text-anchor=\"middle\" font-size=\"11\">" +
              label + "</text>");
    }
  }
  doc.finish();
}

}  // namespace wexla
