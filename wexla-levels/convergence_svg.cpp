/*
 * Draws the eigenvalue clusters of each step count and the levels of the table into one SVG
 * picture of fixed size. The energy and step ranges are settled first, because the two scales
 * built from them place the ticks, lines and dots that follow. Samples must arrive with ascending
 * k and ascending clusters, and levels with ascending energy, since the ranges are read from their
 * first and last entries. SVG paints later elements over earlier ones, so the dashed level lines
 * are added before the dots.
 */
#include "wexla-levels/convergence_svg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "output/format_string.h"

#include "output/svg.h"
#include "wexla-levels/stick_svg.h"

namespace wexla {

using output::format;
namespace svg = output::svg;

namespace {

constexpr int kWidth = 1000;
constexpr int kHeight = 700;
constexpr double kLeft = 85, kRight = 900, kTop = 95, kBottom = 630;

struct CopyClass {
  int min_copies;
  const char* colour;
  double radius;
  const char* name;
};
// Ordered from most copies to fewest, because class_of takes the first entry whose minimum is met:
// a multiplicity of 4 fails 10 and stops at 3. The legend walks the same table backwards.
const CopyClass kClasses[] = {{10, "#b2182b", 3.2, "10 or more eigenvalues (copies)"},
                              {3, "#ef8a00", 2.6, "3 to 9 eigenvalues"},
                              {2, "#2c7fb8", 2.2, "2 eigenvalues"},
                              {1, "#333333", 1.7, "one eigenvalue"}};

const CopyClass& class_of(int multiplicity) {
  for (const CopyClass& c : kClasses) {
    if (multiplicity >= c.min_copies) return c;
  }
  return kClasses[3];
}

}  // namespace

void write_convergence_svg(std::span<const ConvergenceSample> samples, const LevelTable& table, LineSink& out) {
  const double hi = table.thresholds.emax;
  // Energy range: from a tick below the lowest value shown to emax.
  double first = hi;
  for (const ConvergenceSample& s : samples) {
    // Cluster values are in hartree while emax and the table's energies are in cm-1, so the
    // clusters are converted before they are compared.
    if (!s.clusters.empty()) first = std::fmin(first, s.clusters.front().value * kAutocm);
  }
  if (!table.levels.empty()) first = std::fmin(first, table.levels.front().energy);
  // Stands when nothing lies below emax: a range of 1 cm-1 keeps the scale from collapsing to zero
  // height.
  double lo = hi - 1.0;
  if (first < hi) {
    const double start = first - 0.03 * (hi - first);
    // The probe serves only for its tick spacing. Rounding start down to a multiple of that
    // spacing leaves room under the lowest value: start = -900 with a step of 5000 gives
    // floor(-0.18) * 5000 = -5000.
    const auto probe = svg::linear_ticks(start, hi, 10);
    const double step = probe.size() > 1 ? probe[1] - probe[0] : hi - start;
    lo = std::floor(start / step) * step;
  }
  const int kmin = samples.empty() ? 1 : samples.front().k;
  const int kmax = samples.empty() ? 1 : samples.back().k;
  // A single step count spans no logarithmic range, so the axis turns linear from k - 1 to k + 1,
  // which puts the one column of dots midway between kLeft and kRight.
  const bool log = kmax > kmin;
  const svg::Scale x{log ? static_cast<double>(kmin) : kmin - 1.0, static_cast<double>(kmax) + (log ? 0.0 : 1.0), kLeft,
                     kRight, log};
  // SVG y coordinates grow downwards, so lo maps to kBottom and hi to kTop.
  const svg::Scale y{lo, hi, kBottom, kTop};

  const std::string title =
      format("Lanczos convergence: eigenvalues of T_k below %.0f cm-1, k = %d to %d", hi, kmin, kmax);
  svg::Document doc(out, kWidth, kHeight, title);
  doc.add("<text x=\"" + svg::px(kLeft) + "\" y=\"26\" font-size=\"17\" font-weight=\"bold\">" + svg::escape(title) +
          "</text>");
  doc.add("<text x=\"" + svg::px(kLeft) + "\" y=\"46\" fill=\"#444\">" +
          svg::escape(format("%zu step counts; Sturm counts on T_k from %s; dashed: the %zu levels of the table",
                             samples.size(), table.coefficient_name.c_str(), table.levels.size())) +
          "</text>");
  // Legend, in one row above the plot.
  double lx = kLeft;
  for (auto c = std::rbegin(kClasses); c != std::rend(kClasses); ++c) {
    doc.add("<circle cx=\"" + svg::px(lx + 4) + "\" cy=\"67\" r=\"" + svg::px(c->radius + 0.6) + "\" fill=\"" +
            c->colour + "\"/>");
    doc.add("<text x=\"" + svg::px(lx + 12) + "\" y=\"71\">" + svg::escape(c->name) + "</text>");
    // Text width is estimated at 7 px per character: "one eigenvalue" has 14 characters, so the
    // next entry starts 12 + 98 + 14 = 124 px further right.
    lx += 12 + 7.0 * static_cast<double>(std::string(c->name).size()) + 14;
  }
  doc.add("<line x1=\"" + svg::px(lx) + "\" y1=\"67\" x2=\"" + svg::px(lx + 22) + "\" y2=\"67\" stroke=\"" +
          symmetry_colour(Symmetry::a1) + "\" stroke-dasharray=\"4 3\"/>");
  doc.add("<text x=\"" + svg::px(lx + 27) + "\" y=\"71\">A1 level</text>");
  doc.add("<line x1=\"" + svg::px(lx + 92) + "\" y1=\"67\" x2=\"" + svg::px(lx + 114) + "\" y2=\"67\" stroke=\"" +
          symmetry_colour(Symmetry::b2) + "\" stroke-dasharray=\"4 3\"/>");
  doc.add("<text x=\"" + svg::px(lx + 119) + "\" y=\"71\">B2 level</text>");

  // Frame, ticks and labels.
  doc.add("<rect x=\"" + svg::px(kLeft) + "\" y=\"" + svg::px(kTop) + "\" width=\"" + svg::px(kRight - kLeft) +
          "\" height=\"" + svg::px(kBottom - kTop) + "\" fill=\"none\" stroke=\"black\"/>");
  const auto yticks = svg::linear_ticks(lo, hi, 10);
  const double yspacing = yticks.size() > 1 ? yticks[1] - yticks[0] : hi - lo;
  for (const double v : yticks) {
    const double py = y(v);
    doc.add("<line x1=\"" + svg::px(kLeft - 6) + "\" y1=\"" + svg::px(py) + "\" x2=\"" + svg::px(kLeft) + "\" y2=\"" +
            svg::px(py) + "\" stroke=\"black\"/>");
    doc.add("<text x=\"" + svg::px(kLeft - 9) + "\" y=\"" + svg::px(py + 4) + "\" text-anchor=\"end\">" +
            svg::tick_label(v, yspacing) + "</text>");
  }
  doc.add("<text transform=\"translate(22," + svg::px(0.5 * (kTop + kBottom)) +
          ") rotate(-90)\" text-anchor=\"middle\">eigenvalue of T_k / cm-1</text>");
  std::vector<std::pair<double, bool>> xticks;  // value, labelled
  if (log) {
    // Starts from the power of ten at or below kmin, which must be at least 1 because a decade of
    // 0 would never grow. For k from 5 to 10000 the ticks run 5, 6, ... 9, 10, 20 and so on, with
    // labels at 5, 10, 20, 50 up to 10000.
    for (double decade = std::pow(10.0, std::floor(std::log10(kmin))); decade <= kmax; decade *= 10) {
      for (int f = 1; f <= 9; ++f) {
        const double v = f * decade;
        if (v >= kmin && v <= kmax) xticks.push_back({v, f == 1 || f == 2 || f == 5});
      }
    }
  } else {
    for (const double v : svg::linear_ticks(x.v0, x.v1, 8)) xticks.push_back({v, true});
  }
  for (const auto& [v, labelled] : xticks) {
    const double px = x(v);
    doc.add("<line x1=\"" + svg::px(px) + "\" y1=\"" + svg::px(kBottom) + "\" x2=\"" + svg::px(px) + "\" y2=\"" +
            svg::px(kBottom + (labelled ? 7 : 4)) + "\" stroke=\"black\"/>");
    if (labelled) {
      doc.add("<text x=\"" + svg::px(px) + "\" y=\"" + svg::px(kBottom + 22) + "\" text-anchor=\"middle\">" +
              format("%.0f", v) + "</text>");
    }
  }
  doc.add("<text x=\"" + svg::px(0.5 * (kLeft + kRight)) + "\" y=\"" + svg::px(kBottom + 50) +
          "\" text-anchor=\"middle\">" + (log ? "Lanczos steps k (log scale)" : "Lanczos steps k") + "</text>");

  // The levels of the table, numbered at the right edge where the labels fit.
  double last_label = 1e9;
  for (const Level& lv : table.levels) {
    const double py = y(lv.energy);
    doc.add("<line class=\"settled\" x1=\"" + svg::px(kLeft) + "\" y1=\"" + svg::px(py) + "\" x2=\"" + svg::px(kRight) +
            "\" y2=\"" + svg::px(py) + "\" stroke=\"" + symmetry_colour(lv.symmetry) +
            "\" stroke-opacity=\"0.45\" stroke-dasharray=\"4 3\"/>");
    // Energies ascend, so py falls from level to level. A label closer than 11 px to the last one
    // drawn is left out, though its line stays: at py = 500, 494 and 488 the first and third are
    // numbered.
    if (last_label - py >= 11) {
      doc.add("<text x=\"" + svg::px(kRight + 6) + "\" y=\"" + svg::px(py + 4) + "\" font-size=\"11\" fill=\"" +
              symmetry_colour(lv.symmetry) + "\">" +
              svg::escape(format("%d %s", lv.number, symmetry_name(lv.symmetry))) + "</text>");
      last_label = py;
    }
  }
  // The eigenvalue clusters.
  for (const ConvergenceSample& s : samples) {
    const double px = x(s.k);
    for (const SturmMatrix::Cluster& c : s.clusters) {
      const CopyClass& cc = class_of(c.multiplicity);
      doc.add("<circle class=\"ritz\" cx=\"" + svg::px(px) + "\" cy=\"" + svg::px(y(c.value * kAutocm)) + "\" r=\"" +
              svg::px(cc.radius) + "\" fill=\"" + cc.colour + "\"/>");
    }
  }
  doc.finish();
}

}  // namespace wexla
