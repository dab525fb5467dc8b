#include "output/plot_geometry.h"

#include <cassert>
#include <cmath>

namespace wexla::output {
namespace {

struct Point {
  double x, y;
};

// Where the linear interpolation from (pa, va) to (pb, vb) is 0.
Point crossing(Point pa, double va, Point pb, double vb) {
  const double t = va / (va - vb);
  return {pa.x + t * (pb.x - pa.x), pa.y + t * (pb.y - pa.y)};
}

}  // namespace

std::vector<Segment> zero_contour(std::span<const double> xs, std::span<const double> ys,
                                  std::span<const double> values, double floor) {
  const std::size_t na = xs.size(), nb = ys.size();
  assert(values.size() == na * nb);
  std::vector<Segment> out;
  if (na < 2 || nb < 2) return out;
  const auto at = [&](std::size_t a, std::size_t b) { return values[a * nb + b]; };
  for (std::size_t a = 0; a + 1 < na; ++a) {
    for (std::size_t b = 0; b + 1 < nb; ++b) {
      // Corners counter-clockwise: (a, b), (a+1, b), (a+1, b+1), (a, b+1).
      const Point p[4] = {{xs[a], ys[b]}, {xs[a + 1], ys[b]}, {xs[a + 1], ys[b + 1]}, {xs[a], ys[b + 1]}};
      const double v[4] = {at(a, b), at(a + 1, b), at(a + 1, b + 1), at(a, b + 1)};
      if (std::fabs(v[0]) < floor && std::fabs(v[1]) < floor && std::fabs(v[2]) < floor && std::fabs(v[3]) < floor) {
        continue;
      }
      // Crossings on the edges c -> c+1, in order around the square.
      Point cut[4];
      int n = 0;
      for (int c = 0; c < 4; ++c) {
        const int d = (c + 1) % 4;
        if ((v[c] > 0) != (v[d] > 0)) {
          cut[n++] = crossing(p[c], v[c], p[d], v[d]);
        }
      }
      if (n == 2) {
        out.push_back({cut[0].x, cut[0].y, cut[1].x, cut[1].y});
      } else if (n == 4) {
        // Corners 0 and 2 share a sign, 1 and 3 the other. When the mean has
        // the sign of corner 0, corners 0 and 2 are joined through the middle
        // and the contour cuts off corners 1 and 3: edges (0,1) and (1,2) pair,
        // (2,3) and (3,0) pair; otherwise it cuts off corners 0 and 2.
        const double mean = 0.25 * (v[0] + v[1] + v[2] + v[3]);
        const bool join_02 = (mean > 0) == (v[0] > 0);
        if (join_02) {
          out.push_back({cut[0].x, cut[0].y, cut[1].x, cut[1].y});
          out.push_back({cut[2].x, cut[2].y, cut[3].x, cut[3].y});
        } else {
          out.push_back({cut[1].x, cut[1].y, cut[2].x, cut[2].y});
          out.push_back({cut[3].x, cut[3].y, cut[0].x, cut[0].y});
        }
      }
    }
  }
  return out;
}

IndexRange central_range(std::span<const double> weights, double tail) {
  const std::size_t n = weights.size();
  if (n == 0) return {0, 0};
  double total = 0;
  for (const double w : weights) total += w;
  if (!(total > 0)) return {0, n - 1};
  const double cut = tail * total;
  std::size_t first = 0, last = n - 1;
  double dropped = weights[0];
  while (first < last && dropped <= cut) dropped += weights[++first];
  dropped = weights[n - 1];
  while (last > first && dropped <= cut) dropped += weights[--last];
  return {first, last};
}

}  // namespace wexla::output
