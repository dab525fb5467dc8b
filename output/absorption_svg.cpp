/*
 * Draws a list of absorption lines as an SVG stick spectrum with a logarithmic intensity axis. One
 * pass filters the lines and finds the ranges and each band's strongest line; that ranking decides
 * the colours, the legend and the labels. Lines are then thinned to one per pixel column and
 * colour before they are written. Elements go to the document in paint order, so moving a section
 * changes what covers what. Both ways out of the function call finish.
 */
#include "output/absorption_svg.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "output/format_string.h"
#include "output/svg.h"

namespace wexla::output {

namespace {

constexpr int kWidth = 1100, kHeight = 660;
// SVG y grows downwards, so the foot of the plot has the larger value.
constexpr double kLeft = 90, kRight = 1070, kTop = 110, kFoot = 580;
constexpr const char* kColours[kBandColours] = {"#1f5fbf", "#d0312d", "#2a9d3a", "#8e44ad",
                                                "#e67e22", "#16a085", "#c0399b", "#7f6a00"};
constexpr const char* kOther = "#9a9a9a";
// Text sizes here are estimates used for layout; the width is applied per byte of the string.
constexpr double kLabelHeight = 13, kCharWidth = 6.6;

struct Placed {
  double x0, x1, y0, y1;
};
// The comparisons are strict, so boxes that merely touch do not overlap. Labels stacked exactly
// one height apart depend on this.
bool overlaps(const Placed& a, const Placed& b) { return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1; }

}  // namespace

void write_absorption_svg(std::span<const AbsorptionLine> lines, std::string_view title, std::string_view subtitle,
                          LineSink& out) {
  svg::Document doc(out, kWidth, kHeight, title);
  doc.add("<text x=\"" + svg::px(kLeft) + "\" y=\"28\" font-size=\"17\" font-weight=\"bold\">" + svg::escape(title) +
          "</text>");
  doc.add("<text x=\"" + svg::px(kLeft) + "\" y=\"48\" fill=\"#444\">" + svg::escape(subtitle) + "</text>");

  // The lines that can be drawn, and the bands ranked by their strongest line.
  std::vector<std::size_t> drawable;
  double strongest = 0, lo = 0, hi = 0;
  std::map<std::string, std::pair<double, std::size_t>> best;  // band: its strongest intensity and line
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const AbsorptionLine& l = lines[i];
    // Written as !(x > 0) so that a NaN is rejected together with zero and negative values, none
    // of which has a place on a logarithmic axis.
    if (!(l.intensity > 0) || !std::isfinite(l.intensity) || !std::isfinite(l.wavenumber)) continue;
    // The first drawable line sets the range; starting from the initial zeros would stretch the
    // axis to wavenumber 0.
    if (drawable.empty()) lo = hi = l.wavenumber;
    drawable.push_back(i);
    strongest = std::max(strongest, l.intensity);
    lo = std::min(lo, l.wavenumber);
    hi = std::max(hi, l.wavenumber);
    auto [at, fresh] = best.try_emplace(l.band, l.intensity, i);
    // The strict comparison keeps the earliest line when intensities tie.
    if (!fresh && l.intensity > at->second.first) at->second = {l.intensity, i};
  }
  // Returning here also keeps strongest = 0 away from the log10 below, whose infinite result could
  // not be converted to int.
  if (drawable.empty()) {
    doc.add("<text x=\"" + svg::px(0.5 * (kLeft + kRight)) + "\" y=\"" + svg::px(0.5 * (kTop + kFoot)) +
            "\" text-anchor=\"middle\" font-size=\"16\">no lines</text>");
    doc.finish();
    return;
  }
  std::vector<std::pair<std::string, std::pair<double, std::size_t>>> bands(best.begin(), best.end());
  // The map delivers the bands in name order and the sort is stable, so equally strong bands stay
  // alphabetical and the colours are reproducible.
  std::stable_sort(bands.begin(), bands.end(),
                   [](const auto& a, const auto& b) { return a.second.first > b.second.first; });
  std::map<std::string, int> colour;  // band: colour index, kBandColours for the rest
  for (std::size_t r = 0; r < bands.size(); ++r)
    colour[bands[r].first] = std::min<int>(static_cast<int>(r), kBandColours);

  // The axes: the wavenumber with a margin, whole decades of intensity.
  if (!(hi > lo)) lo -= 1.0, hi += 1.0;
  // A single line at 1500 has been widened to 1499 to 1501 by now, giving a margin of 0.04 and an
  // axis from 1498.96 to 1501.04.
  const double margin = 0.02 * (hi - lo);
  const svg::Scale x{lo - margin, hi + margin, kLeft, kRight};
  // A strongest intensity of 3e-19 has log10 of about -18.5, so the axis ends at 1e-18. The small
  // subtraction stops rounding noise in the log10 of an exact power of ten from adding an empty
  // decade.
  const int top_decade = static_cast<int>(std::ceil(std::log10(strongest) - 1e-12));
  double weakest = strongest;
  for (const std::size_t i : drawable) weakest = std::min(weakest, lines[i].intensity);
  // The weakest line sets the lower end unless that would span more than kDecades; then the axis
  // is cut and weaker lines fall below it.
  const int bottom_decade = std::max(static_cast<int>(std::floor(std::log10(weakest))), top_decade - kDecades);
  const double floor = std::pow(10.0, bottom_decade);
  // The pixel range runs from kFoot to kTop, which puts larger intensities higher up.
  const svg::Scale y{floor, std::pow(10.0, top_decade), kFoot, kTop, true};
  doc.add("<line x1=\"" + svg::px(kLeft) + "\" y1=\"" + svg::px(kFoot) + "\" x2=\"" + svg::px(kRight) + "\" y2=\"" +
          svg::px(kFoot) + "\" stroke=\"black\"/>");
  doc.add("<line x1=\"" + svg::px(kLeft) + "\" y1=\"" + svg::px(kTop) + "\" x2=\"" + svg::px(kLeft) + "\" y2=\"" +
          svg::px(kFoot) + "\" stroke=\"black\"/>");
  const std::vector<double> ticks = svg::linear_ticks(lo, hi, 12);
  // The spacing goes to tick_label with each value; with fewer than two ticks the whole range
  // stands in for it.
  const double spacing = ticks.size() > 1 ? ticks[1] - ticks[0] : hi - lo;
  for (const double v : ticks) {
    const double p = x(v);
    doc.add("<line x1=\"" + svg::px(p) + "\" y1=\"" + svg::px(kFoot) + "\" x2=\"" + svg::px(p) + "\" y2=\"" +
            svg::px(kFoot + 6) + "\" stroke=\"black\"/>");
    doc.add("<text x=\"" + svg::px(p) + "\" y=\"" + svg::px(kFoot + 21) + "\" text-anchor=\"middle\">" +
            svg::tick_label(v, spacing) + "</text>");
  }
  // Beyond 10 decades every second one is marked, counted from the bottom.
  const int step = top_decade - bottom_decade > 10 ? 2 : 1;
  for (int d = bottom_decade; d <= top_decade; d += step) {
    const double p = y(std::pow(10.0, d));
    doc.add("<line x1=\"" + svg::px(kLeft - 6) + "\" y1=\"" + svg::px(p) + "\" x2=\"" + svg::px(kRight) + "\" y2=\"" +
            svg::px(p) + "\" stroke=\"#e4e4e4\" stroke-width=\"0.8\"/>");
    doc.add("<text x=\"" + svg::px(kLeft - 9) + "\" y=\"" + svg::px(p + 4) + "\" text-anchor=\"end\">1e" +
            std::to_string(d) + "</text>");
  }
  doc.add("<text x=\"" + svg::px(0.5 * (kLeft + kRight)) + "\" y=\"" + svg::px(kFoot + 48) +
          "\" text-anchor=\"middle\">wavenumber / cm-1</text>");
  doc.add("<text x=\"22\" y=\"" + svg::px(0.5 * (kTop + kFoot)) +
          "\" text-anchor=\"middle\" transform=\"rotate(-90 22 " + svg::px(0.5 * (kTop + kFoot)) +
          ")\">intensity / cm molecule-1</text>");

  // The legend: the coloured bands, then the others.
  double lx = kLeft;
  const auto legend = [&](const std::string& text, const char* fill) {
    doc.add("<rect x=\"" + svg::px(lx) + "\" y=\"62\" width=\"10\" height=\"10\" fill=\"" + fill + "\"/>");
    doc.add("<text x=\"" + svg::px(lx + 14) + "\" y=\"71\" font-size=\"12\">" + svg::escape(text) + "</text>");
    // Moves on by the 14 before the text, the estimated text width and a gap of 14: a
    // five-character name advances lx by 61.
    lx += 28 + kCharWidth * static_cast<double>(text.size());
  };
  for (std::size_t r = 0; r < bands.size() && r < static_cast<std::size_t>(kBandColours); ++r)
    legend(bands[r].first, kColours[r]);
  if (bands.size() > static_cast<std::size_t>(kBandColours)) {
    legend(std::to_string(bands.size() - kBandColours) + " other bands", kOther);
  }

  // The sticks: the strongest of each pixel column and colour, strongest first.
  std::map<std::pair<long, int>, std::size_t> column;
  std::size_t below = 0;
  for (const std::size_t i : drawable) {
    if (lines[i].intensity < floor) {
      ++below;
      continue;
    }
    // Colour is part of the key, so differently coloured bands in one pixel column each keep a
    // stick, while all the grey bands compete for one. Positions 411.8 and 412.3 both round to
    // column 412.
    const std::pair<long, int> key{std::lround(x(lines[i].wavenumber)), colour[lines[i].band]};
    auto [at, fresh] = column.try_emplace(key, i);
    if (!fresh && lines[i].intensity > lines[at->second].intensity) at->second = i;
  }
  std::vector<std::size_t> sticks;
  for (const auto& [key, i] : column) sticks.push_back(i);
  // Later elements paint over earlier ones, so with the strongest first, shorter sticks stay
  // visible in front of taller ones.
  std::stable_sort(sticks.begin(), sticks.end(),
                   [&](std::size_t a, std::size_t b) { return lines[a].intensity > lines[b].intensity; });
  for (const std::size_t i : sticks) {
    const AbsorptionLine& l = lines[i];
    const int c = colour[l.band];
    const double p = x(l.wavenumber);
    doc.add("<line class=\"line\" x1=\"" + svg::px(p) + "\" y1=\"" + svg::px(kFoot) + "\" x2=\"" + svg::px(p) +
            "\" y2=\"" + svg::px(y(l.intensity)) + "\" stroke=\"" + (c < kBandColours ? kColours[c] : kOther) +
            "\" stroke-width=\"1.2\"><title>" + svg::escape(l.tooltip) + "</title></line>");
  }
  // Lines dropped in favour of a stronger one in their pixel column are not part of this count.
  if (below > 0) {
    doc.add("<text x=\"" + svg::px(kRight) + "\" y=\"" + svg::px(kFoot + 48) + "\" text-anchor=\"end\" fill=\"#444\">" +
            svg::escape(format("%zu lines below 1e%d not drawn", below, bottom_decade)) + "</text>");
  }

  // The band labels above the strongest line of each coloured band.
  std::vector<Placed> placed;
  // Bands are labelled in rank order, so the strongest gets the first choice of position.
  for (std::size_t r = 0; r < bands.size() && r < static_cast<std::size_t>(kBandColours); ++r) {
    const AbsorptionLine& l = lines[bands[r].second.second];
    const double p = x(l.wavenumber), half = 0.5 * kCharWidth * static_cast<double>(l.band.size());
    // Keeps the whole label inside the plot: ten characters give half = 33, so the centre stays
    // between 123 and 1037.
    const double centre = std::clamp(p, kLeft + half, kRight - half);
    // Starts 5 above the stick's tip and climbs one label height at a time until a spot is free.
    // For a tip at 110 the bases tried are 105 and 92; 79 would put the box top at 66, above the
    // limit of 70, and the band then goes unlabelled.
    for (double base = y(l.intensity) - 5; base - kLabelHeight >= kTop - 40; base -= kLabelHeight) {
      const Placed box{centre - half, centre + half, base - kLabelHeight, base};
      if (std::any_of(placed.begin(), placed.end(), [&](const Placed& q) { return overlaps(box, q); })) continue;
      placed.push_back(box);
      doc.add("<text class=\"band\" x=\"" + svg::px(centre) + "\" y=\"" + svg::px(base - 2) +
              "\" text-anchor=\"middle\" font-size=\"12\" fill=\"" + kColours[r] + "\">" + svg::escape(l.band) +
              "</text>");
      break;
    }
  }
  doc.finish();
}

}  // namespace wexla::output
