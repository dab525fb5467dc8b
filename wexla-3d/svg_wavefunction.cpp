#include "wexla-3d/svg_wavefunction.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <string>
#include <vector>

#include "assignment/densities.h"
#include "common/portable_math.h"
#include "common/product_grid.h"
#include "output/format_string.h"
#include "output/plot_geometry.h"
#include "output/svg.h"

namespace wexla::app3d {

using output::format;
namespace svg = output::svg;

namespace {

constexpr int kWidth = 1040;
constexpr int kHeight = 650;
constexpr double kMapSize = 400;  // pixels of each map
constexpr double kTop = 120;
// The maps span pixels 80 to 480 and 600 to 1000. The 120 pixels between them hold the right map's
// tick labels and axis title, so a larger kMapSize needs kRightMap and kWidth moved too.
constexpr double kLeftMap = 80, kRightMap = 600;
constexpr double kDegreesPerRadian = 57.295779513082320876;
// Each axis drops at most this share of the map's density at each end, so
// the box holds at least 99.9 % of it; then a margin of this share of the
// box's span at each side.
constexpr double kTail = 0.00025;
constexpr double kMargin = 0.05;
// Samples smaller than this share of the largest |psi| carry no sign worth a node.
constexpr double kNodeFloor = 0.01;
constexpr const char* kNodeColour = "#e8590c";

// A point's cell: half-way to each neighbour, the ends mirrored.
struct Edges {
  // Entry i of both arrays bounds cell i. Neighbours share an edge, hi[i] equal to lo[i + 1], so
  // the cells tile the axis without gaps.
  std::vector<double> lo, hi;
};
// Needs at least one point, in ascending order. Points 1, 2, 4 give lo = 0.5, 1.5, 3 and hi = 1.5,
// 3, 5: the first cell mirrors the gap of 1, the last the gap of 2.
Edges cell_edges(std::span<const double> v) {
  const std::size_t n = v.size();
  // A lone point has no neighbour to mirror, and the loop below would read past the end, so it
  // gets a cell of width 1. This happens for the B2 cut on a grid of two radial points.
  if (n == 1) return {{v[0] - 0.5}, {v[0] + 0.5}};
  Edges e{std::vector<double>(n), std::vector<double>(n)};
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
  // The clamp keeps the square root defined and each channel within two hex digits. A quarter of
  // the largest density gives u = 0.5 and the colour #8498b5, already half-way to the darkest
  // blue.
  t = std::clamp(t, 0.0, 1.0);
  const double u = std::sqrt(t);  // low densities stay visible
  const int r = static_cast<int>(std::lround(255.0 - u * (255.0 - 8.0)));
  const int g = static_cast<int>(std::lround(255.0 - u * (255.0 - 48.0)));
  const int b = static_cast<int>(std::lround(255.0 - u * (255.0 - 107.0)));
  return format("#%02x%02x%02x", r, g, b);
}

// One map: na x nb grid points at (xs[a], ys[b]), the density drawn as
// cells, the zero contour of psi as nodes, both at [a * nb + b].
struct Map {
  // Both axes must ascend, as cell_edges expects. The density need not be the square of psi: the
  // left map sums its density over the angle but takes psi at a single angle.
  std::vector<double> xs, ys;
  std::vector<double> density, psi;
  std::string caption, note;  // two lines above the map
  const char* xlabel = "";
  const char* ylabel = "";
  bool shared_range = false;  // both axes over one range (R1 and R2)
};

struct Range {
  double lo, hi;
};

// The cells' extent where the density is: the central range of its marginal
// along one axis, widened by the margin, within the grid's cells.
Range zoom(const Edges& cells, std::span<const double> marginal) {
  // The indices are inclusive, so the box runs from the lower edge of the first kept cell to the
  // upper edge of the last.
  const output::IndexRange r = output::central_range(marginal, kTail);
  double lo = cells.lo[r.first], hi = cells.hi[r.last];
  const double margin = kMargin * (hi - lo);
  // The margin is cut off at the outermost cell edges, so the box never shows an area without grid
  // points.
  lo = std::max(cells.lo.front(), lo - margin);
  hi = std::min(cells.hi.back(), hi + margin);
  return {lo, hi};
}

void draw_axis_ticks(svg::Document& doc, double left, const svg::Scale& sx, const svg::Scale& sy, Range x, Range y) {
  const auto xt = svg::linear_ticks(x.lo, x.hi, 6);
  // With fewer than two ticks there is no spacing to take, so the whole range stands in for it.
  const double xs = xt.size() > 1 ? xt[1] - xt[0] : x.hi - x.lo;
  for (const double v : xt) {
    const double p = sx(v);
    doc.add("<line x1=\"" + svg::px(p) + "\" y1=\"" + svg::px(kTop + kMapSize) + "\" x2=\"" + svg::px(p) + "\" y2=\"" +
            svg::px(kTop + kMapSize + 5) + "\" stroke=\"black\"/>");
    doc.add("<text x=\"" + svg::px(p) + "\" y=\"" + svg::px(kTop + kMapSize + 20) + "\" text-anchor=\"middle\">" +
            svg::tick_label(v, xs) + "</text>");
  }
  const auto yt = svg::linear_ticks(y.lo, y.hi, 6);
  const double ys = yt.size() > 1 ? yt[1] - yt[0] : y.hi - y.lo;
  for (const double v : yt) {
    const double p = sy(v);
    doc.add("<line x1=\"" + svg::px(left - 5) + "\" y1=\"" + svg::px(p) + "\" x2=\"" + svg::px(left) + "\" y2=\"" +
            svg::px(p) + "\" stroke=\"black\"/>");
    doc.add("<text x=\"" + svg::px(left - 8) + "\" y=\"" + svg::px(p + 4) + "\" text-anchor=\"end\">" +
            svg::tick_label(v, ys) + "</text>");
  }
}

// Expects density and psi to hold na * nb values each. The first pass gathers all that depends on
// the whole map, the two marginals for the zoom and the largest values for colours and node floor,
// before anything is drawn.
void draw_map(svg::Document& doc, double left, const Map& m) {
  const std::size_t na = m.xs.size(), nb = m.ys.size();
  const Edges ex = cell_edges(m.xs), ey = cell_edges(m.ys);
  std::vector<double> along_x(na, 0.0), along_y(nb, 0.0);
  double largest = 0, largest_psi = 0;
  for (std::size_t a = 0; a < na; ++a) {
    for (std::size_t b = 0; b < nb; ++b) {
      const double d = m.density[a * nb + b];
      along_x[a] += d;
      along_y[b] += d;
      largest = std::max(largest, d);
      largest_psi = std::max(largest_psi, std::fabs(m.psi[a * nb + b]));
    }
  }
  Range x = zoom(ex, along_x), y = zoom(ey, along_y);
  if (m.shared_range) {
    // The union of both ranges gives the two axes the same length per bohr and puts the line R1 =
    // R2 on the map's diagonal. Ranges 1.2 to 3.0 and 1.4 to 2.8 both become 1.2 to 3.0.
    x = y = {std::min(x.lo, y.lo), std::max(x.hi, y.hi)};
  }
  const svg::Scale sx{x.lo, x.hi, left, left + kMapSize};
  // The pixel ends are swapped because SVG's y grows downwards while the axis values grow upwards.
  const svg::Scale sy{y.lo, y.hi, kTop + kMapSize, kTop};
  doc.add("<text x=\"" + svg::px(left) + "\" y=\"" + svg::px(kTop - 26) + "\">" + svg::escape(m.caption) + "</text>");
  doc.add("<text x=\"" + svg::px(left) + "\" y=\"" + svg::px(kTop - 9) + "\" font-size=\"12\" fill=\"#444\">" +
          svg::escape(m.note) + "</text>");
  doc.add("<g class=\"map\">");
  for (std::size_t a = 0; a < na; ++a) {
    const double x0 = std::max(ex.lo[a], x.lo), x1 = std::min(ex.hi[a], x.hi);
    // Cells are cut to the box; one that lies wholly outside ends up with no positive width and is
    // skipped.
    if (!(x1 > x0)) continue;
    for (std::size_t b = 0; b < nb; ++b) {
      const double y0 = std::max(ey.lo[b], y.lo), y1 = std::min(ey.hi[b], y.hi);
      if (!(y1 > y0)) continue;
      // A map of zeros would divide 0 by 0; with t = 0 every cell is left out instead.
      const double t = largest > 0 ? m.density[a * nb + b] / largest : 0.0;
      // At this threshold the colour would be #fdfdfe, not to be told from the background, so
      // dropping the cells only makes the file smaller.
      if (t < 1e-4) continue;  // white on white
      // The upper value y1 gives the smaller pixel coordinate, hence py0, which keeps the
      // rectangle's height positive.
      const double px0 = sx(x0), px1 = sx(x1), py0 = sy(y1), py1 = sy(y0);
      doc.add("<rect x=\"" + svg::px(px0) + "\" y=\"" + svg::px(py0) + "\" width=\"" + svg::px(px1 - px0) +
              "\" height=\"" + svg::px(py1 - py0) + "\" fill=\"" + colour(t) + "\"/>");
    }
  }
  doc.add("</g>");
  // Nodes: the zero contour of psi inside the box.
  std::string path;
  const auto inside = [&](double px, double py) { return px >= x.lo && px <= x.hi && py >= y.lo && py <= y.hi; };
  for (const output::Segment& s : output::zero_contour(m.xs, m.ys, m.psi, kNodeFloor * largest_psi)) {
    // A segment with an end outside the box is dropped whole, not clipped, so a node line may stop
    // just short of the frame.
    if (!inside(s.x0, s.y0) || !inside(s.x1, s.y1)) continue;
    // Each segment is its own move and line within one path, so the order in which the segments
    // arrive does not matter.
    path += "M" + svg::px(sx(s.x0)) + " " + svg::px(sy(s.y0)) + "L" + svg::px(sx(s.x1)) + " " + svg::px(sy(s.y1));
  }
  if (!path.empty()) {
    doc.add(std::string("<path class=\"node\" d=\"") + path + "\" fill=\"none\" stroke=\"" + kNodeColour +
            "\" stroke-width=\"1.5\" stroke-linecap=\"round\"/>");
  }
  doc.add("<rect x=\"" + svg::px(left) + "\" y=\"" + svg::px(kTop) + "\" width=\"" + svg::px(kMapSize) +
          "\" height=\"" + svg::px(kMapSize) + "\" fill=\"none\" stroke=\"black\"/>");
  draw_axis_ticks(doc, left, sx, sy, x, y);
  doc.add("<text x=\"" + svg::px(left + 0.5 * kMapSize) + "\" y=\"" + svg::px(kTop + kMapSize + 42) +
          "\" text-anchor=\"middle\">" + svg::escape(m.xlabel) + "</text>");
  const double ly = kTop + 0.5 * kMapSize;
  doc.add("<text x=\"" + svg::px(left - 50) + "\" y=\"" + svg::px(ly) +
          "\" text-anchor=\"middle\" transform=\"rotate(-90 " + svg::px(left - 50) + " " + svg::px(ly) + ")\">" +
          svg::escape(m.ylabel) + "</text>");
}

// Takes a share between 0 and 1 and keeps three significant digits: 0.12345 becomes "12.3 %".
std::string percent(double share) { return format("%.3g %%", 100.0 * share); }

}  // namespace

void write_wavefunction_svg(const rovib::Basis& basis, const problem::LevelRow& row, std::span<const double> full,
                            LineSink& out) {
  assert(full.size() == static_cast<std::size_t>(basis.full_dim()));
  const ProductGridView<const double> psi(full, basis.full_grid());
  const std::size_t nx = static_cast<std::size_t>(basis.nx());
  const auto r = basis.r();
  const auto x = basis.x();
  // The angle in degrees, ascending (x descends as the angle grows): point b is x index nx - 1 - b.
  std::vector<double> angle(nx);
  for (std::size_t b = 0; b < nx; ++b) angle[b] = portable::acos(x[nx - 1 - b]) * kDegreesPerRadian;

  // The whole probability, and the grid angle that holds most of it.
  const assignment::AngularMarginal per_angle = assignment::angular_marginal(psi);
  const int k0 = per_angle.peak;
  const double whole = per_angle.total > 0 ? per_angle.total : 1.0;

  Map left;
  left.xs.assign(r.begin(), r.end());
  left.ys = left.xs;
  left.density = assignment::radial_marginal(psi);
  left.psi = assignment::angular_slice(psi, k0);
  left.caption = "R1, R2: |psi|^2 summed over the angle";
  left.note = format("nodes of psi at %.1f deg, the grid angle holding most of |psi|^2 (%s)",
                     portable::acos(x[k0]) * kDegreesPerRadian, percent(per_angle.density[k0] / whole).c_str());
  left.xlabel = "R1 / bohr";
  left.ylabel = "R2 / bohr";
  left.shared_range = true;

  // B2 states vanish on R1 = R2: their cut runs beside it, R2 the grid point below R1.
  const bool b2 = row.key.exchange == rovib::Block::b2;
  const int first = b2 ? 1 : 0;
  assignment::Cut along = assignment::diagonal_cut(psi, first);
  Map right;
  right.xs.assign(r.begin() + first, r.end());
  right.ys = angle;
  right.density = std::move(along.density);
  right.psi = std::move(along.values);
  const double cut = along.total;
  right.caption = b2 ? "beside R1 = R2 (R2 the grid point below R1), against the angle"
                     : "symmetric stretch R1 = R2 against the angle";
  right.note = "the cut holds " + percent(cut / whole) + " of |psi|^2" + (b2 ? " (its mirror as much)" : "");
  right.xlabel = b2 ? "R1 / bohr (R2 the grid point below R1)" : "R1 = R2 / bohr";
  right.ylabel = "Radau angle / degrees";

  const std::string label = problem::label_text(row.label);
  const std::string title = format("Level %d: %.6f cm-1 (%.6f above the lowest), %s, v1 v2 v3 = %s", row.number,
                                   row.energy_cm1, row.above_lowest_cm1, row.symmetry, label.c_str());
  svg::Document doc(out, kWidth, kHeight, title);
  doc.add("<text x=\"" + svg::px(kLeftMap) + "\" y=\"28\" font-size=\"17\" font-weight=\"bold\">" + svg::escape(title) +
          "</text>");
  doc.add("<text x=\"" + svg::px(kLeftMap) + "\" y=\"50\" fill=\"#444\">" +
          svg::escape("colour: |psi|^2 relative to each map's largest (square-root scale), white 0; orange lines: "
                      "nodes, where psi changes sign between the grid points;") +
          "</text>");
  doc.add("<text x=\"" + svg::px(kLeftMap) + "\" y=\"68\" fill=\"#444\">" +
          svg::escape("each map's axes span the box holding 99.9 % of its |psi|^2, with a margin") + "</text>");
  draw_map(doc, kLeftMap, left);
  draw_map(doc, kRightMap, right);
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
  doc.add("<line x1=\"" + svg::px(kLeftMap + key_w + 30) + "\" y1=\"" + svg::px(key_y + 5) + "\" x2=\"" +
          svg::px(kLeftMap + key_w + 60) + "\" y2=\"" + svg::px(key_y + 5) + "\" stroke=\"" + kNodeColour +
          "\" stroke-width=\"1.5\"/>");
  doc.add("<text x=\"" + svg::px(kLeftMap + key_w + 66) + "\" y=\"" + svg::px(key_y + 9) +
          "\" font-size=\"11\">node of psi</text>");
  doc.finish();
}

}  // namespace wexla::app3d
