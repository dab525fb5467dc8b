// The wavefunction picture on synthetic levels: the density summed over the
// angle, the nodes between the grid points where psi changes sign, the axes
// zoomed to where the density is, the shares stated.
#include "wexla-3d/svg_wavefunction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "potential/bdata.h"
#include "rovib/basis.h"
#include "rovib/radial_grid.h"

namespace wexla::app3d {
namespace {

constexpr double kLeft = 80, kMapSize = 400;  // the left map's frame in pixels

rovib::Basis small_basis() {
  complete_bdata();
  const double mass = rovib::Masses::water().m1();
  return rovib::Basis(
      rovib::sine_radial_grid(16, 1.0, 3.0, mass), 8, [](double, double, double) { return 0.0; }, 1.0, mass);
}

std::string picture(const rovib::Basis& b, rovib::Block block, const std::function<double(double, double, int)>& psi) {
  std::vector<double> full(static_cast<std::size_t>(b.full_dim()));
  for (int i = 0; i < b.nr(); ++i)
    for (int j = 0; j < b.nr(); ++j)
      for (int k = 0; k < b.nx(); ++k) full[b.full_grid().index(i, j, k)] = psi(b.r()[i], b.r()[j], k);
  problem::LevelRow row;
  row.number = 3;
  row.key.exchange = block;
  row.symmetry = rovib::block_name(block);
  StringSink out;
  write_wavefunction_svg(b, row, full, out);
  std::string s;
  for (const auto& l : out.lines) s += l + "\n";
  return s;
}

double attribute(const std::string& tag, const std::string& name) {
  const std::size_t at = tag.find(" " + name + "=\"");
  return at == std::string::npos ? NAN : std::strtod(tag.c_str() + at + name.size() + 3, nullptr);
}

// The horizontal axis of the left map: (pixel, value) of each tick label
// under it, and the value of a pixel through them.
struct Axis {
  std::vector<double> pixels, values;
  double value(double px) const {
    const double slope = (values.back() - values.front()) / (pixels.back() - pixels.front());
    return values.front() + (px - pixels.front()) * slope;
  }
};
Axis left_axis(const std::string& svg) {
  Axis a;
  for (std::size_t p = svg.find("<text x=\""); p != std::string::npos; p = svg.find("<text x=\"", p + 1)) {
    const std::string tag = svg.substr(p, svg.find("</text>", p) - p);
    const double x = attribute(tag, "x"), y = attribute(tag, "y");
    if (std::fabs(y - (120 + kMapSize + 20)) < 0.01 && x >= kLeft - 1 && x <= kLeft + kMapSize + 1) {
      a.pixels.push_back(x);
      a.values.push_back(std::strtod(tag.c_str() + tag.find('>') + 1, nullptr));
    }
  }
  return a;
}

// The x coordinates of the node path's points inside the left map.
std::vector<double> left_node_xs(const std::string& svg) {
  std::vector<double> xs;
  const std::size_t p = svg.find("<path class=\"node\" d=\"");
  if (p == std::string::npos) return xs;
  const std::string d = svg.substr(p + 22, svg.find('"', p + 22) - p - 22);
  for (std::size_t q = 0; q < d.size(); ++q) {
    if (d[q] == 'M' || d[q] == 'L') {
      const double x = std::strtod(d.c_str() + q + 1, nullptr);
      if (x <= kLeft + kMapSize) xs.push_back(x);
    }
  }
  return xs;
}

double gauss(double r, double centre, double width) { return std::exp(-0.5 * std::pow((r - centre) / width, 2)); }

TEST(WavefunctionPicture, NodesLieWherePsiChangesSignBetweenTheGridPoints) {
  const rovib::Basis b = small_basis();
  const double h = b.r()[1] - b.r()[0];
  const double c = b.r()[6] + 0.35 * h;  // between two grid points, off their middle
  // A1: a node at R1 = c and one at R2 = c, the same at every angle.
  const std::string svg = picture(b, rovib::Block::a1, [&](double r1, double r2, int k) {
    return (r1 - c) * (r2 - c) * gauss(r1, 1.8, 0.3) * gauss(r2, 1.8, 0.3) * (1.0 + 0.1 * k);
  });
  const Axis axis = left_axis(svg);
  ASSERT_GE(axis.values.size(), 2u);
  const std::vector<double> xs = left_node_xs(svg);
  ASSERT_FALSE(xs.empty());
  int on_vertical = 0;
  for (const double px : xs) {
    // Either on the vertical node (x = c) or on the horizontal one, whose
    // points spread in x.
    if (std::fabs(axis.value(px) - c) < 0.15 * h) ++on_vertical;
  }
  EXPECT_GE(on_vertical, 4) << svg;
  // A level without a node draws none.
  const std::string ground = picture(
      b, rovib::Block::a1, [&](double r1, double r2, int) { return gauss(r1, 1.8, 0.2) * gauss(r2, 1.8, 0.2); });
  EXPECT_EQ(ground.find("class=\"node\""), std::string::npos);
  // A B2 level: its node on the diagonal of the (R1, R2) map.
  const std::string b2 = picture(b, rovib::Block::b2, [&](double r1, double r2, int) {
    return (r1 - r2) * gauss(r1, 1.8, 0.3) * gauss(r2, 1.8, 0.3);
  });
  EXPECT_NE(b2.find("class=\"node\""), std::string::npos);
  EXPECT_NE(b2.find("R2 the grid point below R1"), std::string::npos);
}

TEST(WavefunctionPicture, TheLeftMapSumsTheAnglesAndZoomsToTheDensity) {
  const rovib::Basis b = small_basis();
  // Two blobs at two angles, centred on grid points: one at R = 1.47 bohr
  // at angle 2, one at 2.29 at angle 5 holding three times the probability.
  // A slice at one angle would show one of them; the sum shows both, and the
  // axes span both but not the empty rest of the grid (1.0 to 3.0 bohr).
  const double p = b.r()[4], q = b.r()[11];
  const auto psi = [&](double r1, double r2, int k) {
    if (k == 2) return gauss(r1, p, 0.06) * gauss(r2, p, 0.06);
    if (k == 5) return std::sqrt(3.0) * gauss(r1, q, 0.06) * gauss(r2, q, 0.06);
    return 0.0;
  };
  const std::string svg = picture(b, rovib::Block::a1, psi);
  const Axis axis = left_axis(svg);
  ASSERT_GE(axis.values.size(), 2u) << svg;
  EXPECT_LE(axis.value(kLeft), p);
  EXPECT_GE(axis.value(kLeft + kMapSize), q);
  EXPECT_GT(axis.value(kLeft), 1.1);  // the map starts above the grid's first cell
  EXPECT_LT(axis.value(kLeft + kMapSize), 2.9);
  EXPECT_NE(svg.find("summed over the angle"), std::string::npos);
  // The stated shares: the angle holding most (3/4), and the symmetric cut,
  // whose points hold a fraction of each blob.
  EXPECT_NE(svg.find("the grid angle holding most of |psi|^2 (75 %)"), std::string::npos) << svg;
  EXPECT_NE(svg.find("the cut holds "), std::string::npos);
}

}  // namespace
}  // namespace wexla::app3d
