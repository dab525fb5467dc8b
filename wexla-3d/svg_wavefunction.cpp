#include "wexla-3d/svg_wavefunction.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <string>
#include <vector>

#include "common/portable_math.h"
#include "output/format_string.h"
#include "output/svg.h"
#include "potential/radau.h"

namespace wexla::app3d {

using output::format;
namespace svg = output::svg;

namespace {

constexpr int kWidth = 1040;
constexpr int kHeight = 600;
constexpr double kMapSize = 400;  // pixels of each map
constexpr double kTop = 90;
constexpr double kLeftMap = 80, kRightMap = 600;
constexpr double kDegreesPerRadian = 57.295779513082320876;

// A point's cell: half-way to each neighbour, the ends mirrored.
struct Edges {
  std::vector<double> lo, hi;
};
Edges cell_edges(std::span<const double> v) {
  const std::size_t n = v.size();
  Edges e{std::vector<double>(n), std::vector<double>(n)};
  if (n == 1) return {{v[0] - 0.5}, {v[0] + 0.5}};
  for (std::size_t i = 0; i < n; ++i) {
    const double left = i > 0 ? v[i - 1] : v[i] - (v[i + 1] - v[i]);
    const double right = i + 1 < n ? v[i + 1] : v[i] + (v[i] - v[i - 1]);
    e.lo[i] = 0.5 * (left + v[i]);
    e.hi[i] = 0.5 * (v[i] + right);
  }
  return e;
}

// White (0) to dark blue (1) through light blue: |psi|^2 relative to the map's largest.
std::string colour(double t) {
  t = std::clamp(t, 0.0, 1.0);
  const double u = std::sqrt(t);  // low densities stay visible
  const int r = static_cast<int>(std::lround(255.0 - u * (255.0 - 8.0)));
  const int g = static_cast<int>(std::lround(255.0 - u * (255.0 - 48.0)));
  const int b = static_cast<int>(std::lround(255.0 - u * (255.0 - 107.0)));
  return format("#%02x%02x%02x", r, g, b);
}

// One map: cells (a, b) with values value(a, b) >= 0, axes labelled.
template <class Value>
void draw_map(svg::Document& doc, double left, const Edges& ex, const Edges& ey, const char* xlabel, const char* ylabel,
              const std::string& caption, Value value) {
  const std::size_t nx = ex.lo.size(), ny = ey.lo.size();
  double largest = 0;
  for (std::size_t a = 0; a < nx; ++a)
    for (std::size_t b = 0; b < ny; ++b) largest = std::max(largest, value(a, b));
  const double x0 = ex.lo.front(), x1 = ex.hi.back(), y0 = ey.lo.front(), y1 = ey.hi.back();
  const svg::Scale sx{x0, x1, left, left + kMapSize};
  const svg::Scale sy{y0, y1, kTop + kMapSize, kTop};
  doc.add("<text x=\"" + svg::px(left) + "\" y=\"" + svg::px(kTop - 12) + "\">" + svg::escape(caption) + "</text>");
  doc.add("<g class=\"map\">");
  for (std::size_t a = 0; a < nx; ++a) {
    for (std::size_t b = 0; b < ny; ++b) {
      const double v = value(a, b);
      const double t = largest > 0 ? v / largest : 0.0;
      if (t < 1e-4) continue;  // white on white
      const double px0 = sx(ex.lo[a]), px1 = sx(ex.hi[a]);
      const double py0 = sy(ey.hi[b]), py1 = sy(ey.lo[b]);
      doc.add("<rect x=\"" + svg::px(px0) + "\" y=\"" + svg::px(py0) + "\" width=\"" + svg::px(px1 - px0) +
              "\" height=\"" + svg::px(py1 - py0) + "\" fill=\"" + colour(t) + "\"/>");
    }
  }
  doc.add("</g>");
  doc.add("<rect x=\"" + svg::px(left) + "\" y=\"" + svg::px(kTop) + "\" width=\"" + svg::px(kMapSize) +
          "\" height=\"" + svg::px(kMapSize) + "\" fill=\"none\" stroke=\"black\"/>");
  const auto xt = svg::linear_ticks(x0, x1, 6);
  const double xs = xt.size() > 1 ? xt[1] - xt[0] : x1 - x0;
  for (const double v : xt) {
    const double p = sx(v);
    doc.add("<line x1=\"" + svg::px(p) + "\" y1=\"" + svg::px(kTop + kMapSize) + "\" x2=\"" + svg::px(p) + "\" y2=\"" +
            svg::px(kTop + kMapSize + 5) + "\" stroke=\"black\"/>");
    doc.add("<text x=\"" + svg::px(p) + "\" y=\"" + svg::px(kTop + kMapSize + 20) + "\" text-anchor=\"middle\">" +
            svg::tick_label(v, xs) + "</text>");
  }
  const auto yt = svg::linear_ticks(y0, y1, 6);
  const double ys = yt.size() > 1 ? yt[1] - yt[0] : y1 - y0;
  for (const double v : yt) {
    const double p = sy(v);
    doc.add("<line x1=\"" + svg::px(left - 5) + "\" y1=\"" + svg::px(p) + "\" x2=\"" + svg::px(left) + "\" y2=\"" +
            svg::px(p) + "\" stroke=\"black\"/>");
    doc.add("<text x=\"" + svg::px(left - 8) + "\" y=\"" + svg::px(p + 4) + "\" text-anchor=\"end\">" +
            svg::tick_label(v, ys) + "</text>");
  }
  doc.add("<text x=\"" + svg::px(left + 0.5 * kMapSize) + "\" y=\"" + svg::px(kTop + kMapSize + 42) +
          "\" text-anchor=\"middle\">" + svg::escape(xlabel) + "</text>");
  const double ly = kTop + 0.5 * kMapSize;
  doc.add("<text x=\"" + svg::px(left - 50) + "\" y=\"" + svg::px(ly) +
          "\" text-anchor=\"middle\" transform=\"rotate(-90 " + svg::px(left - 50) + " " + svg::px(ly) + ")\">" +
          svg::escape(ylabel) + "</text>");
}

}  // namespace

void write_wavefunction_svg(const rovib::Basis& basis, const LevelRow& row, std::span<const double> full,
                            LineSink& out) {
  assert(full.size() == static_cast<std::size_t>(basis.full_dim()));
  const int nr = basis.nr(), nx = basis.nx();
  const auto r = basis.r();
  const auto x = basis.x();
  int k0 = 0;
  for (int k = 1; k < nx; ++k) {
    if (std::fabs(x[k] - kRadauEquilibrium.cR) < std::fabs(x[k0] - kRadauEquilibrium.cR)) k0 = k;
  }
  // The angle in degrees, ascending (x descends as the angle grows).
  std::vector<double> angle(static_cast<std::size_t>(nx));
  for (int k = 0; k < nx; ++k) angle[k] = portable::acos(x[nx - 1 - k]) * kDegreesPerRadian;
  const auto at = [&](int i, int j, int k) { return full[(static_cast<std::size_t>(i) * nr + j) * nx + k]; };
  const Edges er = cell_edges(r);
  const Edges ea = cell_edges(angle);

  const std::string label = label_text(row.label);
  const std::string title = format("Level %d: %.6f cm-1 (%.6f above the lowest), %s, v1 v2 v3 = %s", row.number,
                                   row.energy_cm1, row.above_lowest_cm1, rovib::block_name(row.block), label.c_str());
  svg::Document doc(out, kWidth, kHeight, title);
  doc.add("<text x=\"" + svg::px(kLeftMap) + "\" y=\"28\" font-size=\"17\" font-weight=\"bold\">" + svg::escape(title) +
          "</text>");
  doc.add("<text x=\"" + svg::px(kLeftMap) + "\" y=\"50\" fill=\"#444\">" +
          svg::escape("|psi|^2 on the grid points, white 0 to dark blue at the largest value of each map "
                      "(square-root scale); a node is a white line between two lobes") +
          "</text>");
  const std::string left_caption =
      format("R1, R2 at the grid angle nearest equilibrium (%.1f deg)", portable::acos(x[k0]) * kDegreesPerRadian);
  draw_map(doc, kLeftMap, er, er, "R1 / bohr", "R2 / bohr", left_caption, [&](std::size_t a, std::size_t b) {
    const double v = at(static_cast<int>(a), static_cast<int>(b), k0);
    return v * v;
  });
  // B2 states vanish on R1 = R2: their cut runs beside it, R2 the grid point below R1.
  const bool b2 = row.block == rovib::Block::b2;
  const std::vector<double> r_cut(r.begin() + (b2 ? 1 : 0), r.end());
  const Edges ec = cell_edges(r_cut);
  draw_map(doc, kRightMap, ec, ea, b2 ? "R1 / bohr (R2 the grid point below R1)" : "R1 = R2 / bohr",
           "Radau angle / degrees",
           b2 ? "beside the symmetric stretch (psi is 0 on R1 = R2)" : "symmetric stretch R1 = R2 against the angle",
           [&](std::size_t a, std::size_t b) {
             const int i = static_cast<int>(a) + (b2 ? 1 : 0);
             const double v = at(i, b2 ? i - 1 : i, nx - 1 - static_cast<int>(b));
             return v * v;
           });
  // Colour key under the maps: the relative value of |psi|^2.
  const double key_y = kTop + kMapSize + 62, key_w = 240;
  for (int step = 0; step < 24; ++step) {
    const double t = (step + 0.5) / 24.0;
    doc.add("<rect class=\"key\" x=\"" + svg::px(kLeftMap + key_w * step / 24.0) + "\" y=\"" + svg::px(key_y) +
            "\" width=\"" + svg::px(key_w / 24.0 + 0.5) + "\" height=\"10\" fill=\"" + colour(t) + "\"/>");
  }
  doc.add("<text x=\"" + svg::px(kLeftMap) + "\" y=\"" + svg::px(key_y + 24) + "\" font-size=\"11\">0</text>");
  doc.add("<text x=\"" + svg::px(kLeftMap + key_w) + "\" y=\"" + svg::px(key_y + 24) +
          "\" font-size=\"11\" text-anchor=\"end\">largest |psi|^2 of the map</text>");
  doc.finish();
}

}  // namespace wexla::app3d
