#pragma once
// Geometry of the maps of sampled functions: where a function changes sign
// between the samples, and where most of a distribution lies.
#include <cstddef>
#include <span>
#include <vector>

namespace wexla::output {

struct Segment {
  double x0, y0, x1, y1;
};

// The zero contour of a function sampled on a rectilinear grid, by marching
// squares: values[a * ys.size() + b] at (xs[a], ys[b]), xs and ys ascending.
// In each square of four neighbouring samples the contour crosses every edge
// whose ends have opposite signs (a sample of exactly 0 counts as negative) at
// the root of the linear interpolation along it, and joins the crossings in
// pairs; a square crossed on all four edges (a saddle) joins them so that the
// side holding the sign of the square's mean stays connected. Squares whose
// four samples are all below `floor` in size are skipped: there the sign is
// noise. Cost: one pass over the squares.
std::vector<Segment> zero_contour(std::span<const double> xs, std::span<const double> ys,
                                  std::span<const double> values, double floor);

// The indices [first, last] of `weights` (non-negative) left when the leading
// and the trailing indices that together hold no more than `tail` of the total
// at each end are dropped: the range holds at least 1 - 2 tail of the total.
// All of it when the total is 0 or there is a single weight.
struct IndexRange {
  std::size_t first, last;
};
IndexRange central_range(std::span<const double> weights, double tail);

}  // namespace wexla::output
