/*
 * Draws energy levels as a panelled SVG ladder diagram, writing it to the sink piece by piece. A
 * first pass over the levels groups them by parent and finds the J range that the panels share;
 * from these come the picture's size, which the document needs when it is opened. Each panel then
 * maps energy to height with its own scale and is drawn one J at a time: sort, place bars and
 * labels, split crowded bars, emit. Panels and columns hold indices into the caller's levels, so
 * that span must stay unchanged during the call.
 */
#include "output/ladder_svg.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "output/format_string.h"
#include "output/svg.h"

namespace wexla::output {

namespace {

constexpr int kPanelsPerRow = 3;
constexpr double kMargin = 20;
constexpr double kTop = 80;           // below the title and the legend
constexpr double kAxisRoom = 64;      // left of a panel: the energy ticks
constexpr double kColumn = 78;        // width of one J in a panel
constexpr double kBarHalf = 13;       // half a level's bar
constexpr double kPanelHeight = 520;  // the plot area of a panel
constexpr double kPanelGap = 96;      // below a panel: the J axis, its caption
constexpr double kLabelGap = 11;      // the least distance of two labels of one J
constexpr double kKeyRoom = 44;       // a legend key's line and gaps
constexpr double kKeyChar = 7;        // the width of a legend character
// The bars are drawn with a stroke 2 wide, so two that lie closer than this would overlap.
constexpr double kBarSplit = 2;       // bars of one J closer than this share the bar's width
constexpr double kBarGap = 2;         // between the pieces of a shared bar
// The colours of the legend's classes, in its order, and of the levels of none.
constexpr const char* kClassColours[] = {"#d0312d", "#1f5fbf"};
constexpr const char* kNone = "#333333";

// Classes beyond the colour table fall through to kNone, as does an empty spin, even if a class
// has an empty name. The result is one of the table's pointers or kNone itself, which lets the
// caller compare it with kNone by address.
const char* colour_of(const LadderLegend& legend, const std::string& spin) {
  for (std::size_t c = 0; c < legend.classes.size() && c < std::size(kClassColours); ++c)
    if (!spin.empty() && legend.classes[c].spin == spin) return kClassColours[c];
  return kNone;
}

// Without the comma, Ka = 1, Kc = 10 and Ka = 11, Kc = 0 would both read "110".
std::string subscript(const LadderLevel& l) {
  return l.ka >= 10 || l.kc >= 10 ? format("%d,%d", l.ka, l.kc) : format("%d%d", l.ka, l.kc);
}

struct Panel {
  std::string parent;
  std::vector<std::size_t> levels;  // indices into the input
  double lowest = 0, highest = 0;
};

}  // namespace

std::string ladder_label(const LadderLevel& l) {
  return std::to_string(l.j) + "_" + subscript(l) + (l.uncertain ? "?" : "");
}

void write_ladder_svg(std::span<const LadderLevel> levels, std::string_view title, const LadderLegend& legend,
                      LineSink& out) {
  namespace s = svg;
  // Must come before the J range is started from levels[0], which an empty span does not have.
  if (levels.empty()) {
    s::Document doc(out, 480, 160, title);
    doc.add("<text x=\"240.00\" y=\"40.00\" text-anchor=\"middle\" font-weight=\"bold\">" + s::escape(title) +
            "</text>");
    doc.add("<text x=\"240.00\" y=\"90.00\" text-anchor=\"middle\">no levels</text>");
    doc.finish();
    return;
  }

  // The panels, one per parent, in the order of their lowest level.
  std::vector<Panel> panels;
  int j_lo = levels[0].j, j_hi = levels[0].j;
  bool any_none = false;
  for (std::size_t i = 0; i < levels.size(); ++i) {
    const LadderLevel& l = levels[i];
    j_lo = std::min(j_lo, l.j);
    j_hi = std::max(j_hi, l.j);
    // One level without a class colour is enough to bring the extra legend key into the picture.
    any_none = any_none || colour_of(legend, l.spin) == kNone;
    auto p = std::find_if(panels.begin(), panels.end(), [&](const Panel& q) { return q.parent == l.parent; });
    if (p == panels.end()) {
      panels.push_back({l.parent, {}, l.above_ground_cm1, l.above_ground_cm1});
      // push_back may have moved the vector's storage, so the iterator is taken afresh.
      p = panels.end() - 1;
    }
    p->levels.push_back(i);
    p->lowest = std::min(p->lowest, l.above_ground_cm1);
    p->highest = std::max(p->highest, l.above_ground_cm1);
  }
  // Parents whose lowest energies are equal stay in the order in which they first appear in the
  // input.
  std::stable_sort(panels.begin(), panels.end(), [](const Panel& a, const Panel& b) { return a.lowest < b.lowest; });

  // The J range covers all panels, so they have equal widths and a given J sits at the same offset
  // in each, even where a parent has no level of that J.
  const int columns = j_hi - j_lo + 1;
  const double panel_width = kAxisRoom + columns * kColumn + 16;
  const int per_row = std::min<int>(kPanelsPerRow, static_cast<int>(panels.size()));
  // Division rounded up: 7 panels give (7 + 2) / 3 = 3 rows.
  const int rows = (static_cast<int>(panels.size()) + kPanelsPerRow - 1) / kPanelsPerRow;
  const int width = static_cast<int>(std::ceil(2 * kMargin + per_row * panel_width));
  const int height = static_cast<int>(std::ceil(kTop + rows * (kPanelHeight + kPanelGap) + 20));

  // Room for the legend and the title in its larger font.
  const bool grey_key = any_none || legend.classes.empty();
  // The width is estimated from the byte count of the text, since no font metrics are at hand;
  // key() advances by the same amounts, so both must change together.
  double legend_width =
      2 * kMargin + (grey_key ? kKeyRoom + kKeyChar * static_cast<double>(legend.unclassed.size()) : 0);
  for (const LadderLegend::Class& c : legend.classes)
    legend_width += kKeyRoom + kKeyChar * static_cast<double>(c.text.size());
  const int least = static_cast<int>(
      std::ceil(std::max({720.0, legend_width, 2 * kMargin + 9.5 * static_cast<double>(title.size())})));
  s::Document doc(out, std::max(width, least), height, title);
  doc.add("<text x=\"" + s::px(kMargin) + "\" y=\"28\" font-size=\"17\" font-weight=\"bold\">" + s::escape(title) +
          "</text>");
  // The legend.
  double lx = kMargin;
  // Draws one key at lx and moves lx past it, so the order of the calls is the order in the
  // legend.
  const auto key = [&](const char* colour, const std::string& text) {
    doc.add("<line x1=\"" + s::px(lx) + "\" y1=\"50.00\" x2=\"" + s::px(lx + 24) + "\" y2=\"50.00\" stroke=\"" +
            colour + "\" stroke-width=\"2.5\"/>");
    doc.add("<text class=\"legend\" x=\"" + s::px(lx + 30) + "\" y=\"54.00\">" + s::escape(text) + "</text>");
    lx += kKeyRoom + kKeyChar * static_cast<double>(text.size());
  };
  for (std::size_t c = 0; c < legend.classes.size() && c < std::size(kClassColours); ++c)
    key(kClassColours[c], legend.classes[c].text);
  if (grey_key) key(kNone, legend.unclassed);
  doc.add("<text x=\"" + s::px(kMargin) + "\" y=\"72.00\" fill=\"#444\">" +
          s::escape("labels J_KaKc, \"?\" where the rules do not decide") + "</text>");

  // Scratch for one J column, declared out here to reuse the storage; assign() resets each to the
  // column's size.
  std::vector<double> bar_y, label_y;
  std::vector<int> piece, pieces;
  for (std::size_t n = 0; n < panels.size(); ++n) {
    const Panel& panel = panels[n];
    const double x0 = kMargin + static_cast<double>(n % kPanelsPerRow) * panel_width;
    // The remainder by kPanelsPerRow gives the panel's column and the quotient its row: n = 4 is
    // column 1 of row 1, with top = 80 + 616 + 24 = 720.
    const double top = kTop + static_cast<double>(n / kPanelsPerRow) * (kPanelHeight + kPanelGap) + 24;
    const double bottom = top + kPanelHeight - 24;
    const double left = x0 + kAxisRoom;
    const double right = left + columns * kColumn;
    double lo = panel.lowest, hi = panel.highest;
    // A panel with one level, or with levels that practically coincide, has no height to scale by;
    // widening it by 1 cm-1 each way puts them in the middle.
    if (!(hi - lo > 1e-9)) {
      lo -= 1;
      hi += 1;
    }
    const double pad = 0.04 * (hi - lo);
    // Bottom is given before top because SVG's y grows downwards: higher energies get smaller y.
    // The padding keeps the extreme bars off the frame.
    const s::Scale y{lo - pad, hi + pad, bottom, top};

    // Frame, title, energy ticks, J columns.
    doc.add("<text x=\"" + s::px(0.5 * (left + right)) + "\" y=\"" + s::px(top - 10) +
            "\" text-anchor=\"middle\" font-weight=\"bold\">" + s::escape("v1 v2 v3 = " + panel.parent) + "</text>");
    doc.add("<rect x=\"" + s::px(left) + "\" y=\"" + s::px(top) + "\" width=\"" + s::px(right - left) + "\" height=\"" +
            s::px(bottom - top) + "\" fill=\"none\" stroke=\"black\"/>");
    const auto ticks = s::linear_ticks(lo, hi, 8);
    // A single tick has no neighbour to measure from, so the whole range stands in as the spacing
    // for its label.
    const double spacing = ticks.size() > 1 ? ticks[1] - ticks[0] : hi - lo;
    for (const double v : ticks) {
      const double p = y(v);
      doc.add("<line x1=\"" + s::px(left - 5) + "\" y1=\"" + s::px(p) + "\" x2=\"" + s::px(right) + "\" y2=\"" +
              s::px(p) + "\" stroke=\"#e4e4e4\" stroke-width=\"0.8\"/>");
      doc.add("<text x=\"" + s::px(left - 8) + "\" y=\"" + s::px(p + 4) + "\" text-anchor=\"end\" font-size=\"11\">" +
              s::tick_label(v, spacing) + "</text>");
    }
    for (int j = j_lo; j <= j_hi; ++j) {
      const double cx = left + (j - j_lo + 0.5) * kColumn;
      doc.add("<text x=\"" + s::px(cx) + "\" y=\"" + s::px(bottom + 18) + "\" text-anchor=\"middle\">" +
              std::to_string(j) + "</text>");
    }
    doc.add("<text x=\"" + s::px(0.5 * (left + right)) + "\" y=\"" + s::px(bottom + 40) +
            "\" text-anchor=\"middle\">J</text>");
    doc.add("<text x=\"" + s::px(x0 + 14) + "\" y=\"" + s::px(0.5 * (top + bottom)) +
            "\" text-anchor=\"middle\" font-size=\"11\" transform=\"rotate(-90 " + s::px(x0 + 14) + " " +
            s::px(0.5 * (top + bottom)) + ")\">energy above the J = 0 ground / cm-1</text>");

    // The levels, J by J, lowest first; their labels kept apart.
    for (int j = j_lo; j <= j_hi; ++j) {
      std::vector<std::size_t> col;
      for (const std::size_t i : panel.levels)
        if (levels[i].j == j) col.push_back(i);
      // Leaves the column blank for a J this parent lacks; the calls of back() below rely on it.
      if (col.empty()) continue;
      std::stable_sort(col.begin(), col.end(), [&](std::size_t a, std::size_t b) {
        return levels[a].above_ground_cm1 < levels[b].above_ground_cm1;
      });
      bar_y.assign(col.size(), 0);
      label_y.assign(col.size(), 0);
      for (std::size_t m = 0; m < col.size(); ++m) {
        bar_y[m] = y(levels[col[m]].above_ground_cm1);
        // Going up means y falls, so each label sits at its bar or 11 above the previous label,
        // whichever is higher. Bars at 300, 295 and 250 get labels at 300, 289 and 250.
        label_y[m] = m == 0 ? bar_y[m] : std::min(bar_y[m], label_y[m - 1] - kLabelGap);
      }
      const double ceiling = top + 8;
      // With the ceiling at 112, labels at 130, 119 and 108 become 134, 123 and 112: the last is
      // pinned to the ceiling, and the pass back down moves a label only where the gap to the one
      // above is under 11.
      if (label_y.back() < ceiling) {
        label_y.back() = ceiling;
        for (std::size_t m = col.size() - 1; m-- > 0;) label_y[m] = std::max(label_y[m], label_y[m + 1] + kLabelGap);
      }
      // The bar's centre is shifted left of the column's centre to leave room for the label on its
      // right.
      const double cx = left + (j - j_lo + 0.5) * kColumn - 12;
      // Runs of bars closer than kBarSplit, each run's bars side by side
      // across the bar's width: piece[m] of pieces[m], counted from the left.
      // The lowest of a run, whose label keeps its bar's height, takes the
      // piece next to the labels; the others' leaders rise through the gaps.
      piece.assign(col.size(), 0);
      pieces.assign(col.size(), 1);
      // Only neighbours are compared, so a run can chain: bars at 300, 298.5 and 297 form one run
      // although its ends are 3 apart.
      for (std::size_t first = 0; first < col.size();) {
        std::size_t end = first + 1;
        while (end < col.size() && bar_y[end - 1] - bar_y[end] < kBarSplit) ++end;
        for (std::size_t m = first; m < end; ++m) {
          // Counted back from the run's end, so the highest bar gets piece 0 at the left: a run of
          // two gives its lower bar piece 1 and its upper bar piece 0.
          piece[m] = static_cast<int>(end - 1 - m);
          pieces[m] = static_cast<int>(end - first);
        }
        first = end;
      }
      for (std::size_t m = 0; m < col.size(); ++m) {
        const LadderLevel& l = levels[col[m]];
        const char* colour = colour_of(legend, l.spin);
        const std::string tip =
            format("%s, v1 v2 v3 = %s, %s%s%.6f cm-1 above the J = 0 ground", ladder_label(l).c_str(), l.parent.c_str(),
                   l.spin.c_str(), l.spin.empty() ? "" : ", ", l.above_ground_cm1);
        // The width of 26 less the gaps, shared equally: one bar gets 26, two get 12 each, three
        // about 7.33 each.
        const double piece_width = (2 * kBarHalf - (pieces[m] - 1) * kBarGap) / pieces[m];
        const double x1 = cx - kBarHalf + piece[m] * (piece_width + kBarGap);
        // The rightmost piece ends exactly at the bar's edge, free of rounding from the division,
        // so leaders and labels start from the same x in each row.
        const double x2 = piece[m] + 1 == pieces[m] ? cx + kBarHalf : x1 + piece_width;
        doc.add("<line class=\"level\" x1=\"" + s::px(x1) + "\" y1=\"" + s::px(bar_y[m]) + "\" x2=\"" + s::px(x2) +
                "\" y2=\"" + s::px(bar_y[m]) + "\" stroke=\"" + colour + "\" stroke-width=\"2\"><title>" +
                s::escape(tip) + "</title></line>");
        const double tx = cx + kBarHalf + 4;
        if (piece[m] + 1 < pieces[m]) {
          // Up through the gap beside the piece, then across to the label.
          const double gx = x2 + 0.5 * kBarGap;
          doc.add("<polyline points=\"" + s::px(gx) + "," + s::px(bar_y[m]) + " " + s::px(gx) + "," +
                  s::px(label_y[m]) + " " + s::px(tx - 1) + "," + s::px(label_y[m]) +
                  "\" fill=\"none\" stroke=\"#999\" stroke-width=\"0.6\"/>");
        } else if (std::fabs(label_y[m] - bar_y[m]) > 0.5) {
          // The rightmost piece has nothing to its right to avoid, so a slanted line does, and
          // only when the label has moved by more than half a pixel.
          doc.add("<line x1=\"" + s::px(x2) + "\" y1=\"" + s::px(bar_y[m]) + "\" x2=\"" + s::px(tx - 1) + "\" y2=\"" +
                  s::px(label_y[m]) + "\" stroke=\"#999\" stroke-width=\"0.6\"/>");
        }
        // The 3.5 lowers the baseline so that the text is centred on its height. A dy shift
        // persists in the text after it, so the question mark needs -3 to return from the
        // subscript's level.
        doc.add("<text class=\"label\" x=\"" + s::px(tx) + "\" y=\"" + s::px(label_y[m] + 3.5) +
                "\" font-size=\"10\" fill=\"" + colour + "\">" + std::to_string(l.j) +
                "<tspan font-size=\"8\" dy=\"3\">" + subscript(l) + "</tspan>" +
                (l.uncertain ? "<tspan dy=\"-3\">?</tspan>" : "") + "</text>");
      }
    }
  }
  doc.finish();
}

}  // namespace wexla::output
