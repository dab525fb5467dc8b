#pragma once
// The one-dimensional grid shared by the two Radau distances: its points and the
// kinetic matrix -1/(2m) d^2/dR^2 on them.
//
//   optimized_radial_grid  the potential-optimized grid: nopt points contracted
//                          from a sine grid of n points inside (a, b) with the
//                          reference potential given (dvr/podvr.h,
//                          build_optimized_grid)
//   sine_radial_grid       the primitive sine grid itself (dvr/kinet.h): n points
//                          a + i (b - a)/(n + 1), i = 1..n
// Both need complete_bdata() to have run (the builder reads bdata.pi).
#include <functional>
#include <vector>

namespace wexla::rovib {

struct RadialGrid {
  std::vector<double> points;   // ascending, bohr
  std::vector<double> kinetic;  // points.size()^2 values, column-major, exactly symmetric, hartree
  // Quadrature weight of each point, bohr: a function's value at a point is
  // its coefficient over sqrt(weight) (dvr/podvr.h; the spacing for a sine
  // grid).
  std::vector<double> weights;
  int size() const { return static_cast<int>(points.size()); }
};

RadialGrid optimized_radial_grid(int n, double a, double b, int nopt, const std::function<double(double)>& reference,
                                 double mass);
RadialGrid sine_radial_grid(int n, double a, double b, double mass);

}  // namespace wexla::rovib
