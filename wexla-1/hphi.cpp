/*
 * Applies the Hamiltonian to slots 0..jmax in two ways: hphi moves each slot through compact
 * scratch and the kernel, while hphi_plain loops directly over the grid vectors.
 */
#include "wexla-1/hphi.h"

#include <array>
#include <cassert>

#include "common/col_major.h"

namespace wexla {
namespace {

// Padding starts at zero through the member initializers and gather never touches it, which meets
// the kernel's precondition on every call.
struct Scratch {
  CompactKinetic t;
  CompactVector v, z, w;
};
Scratch scratch;

}  // namespace

void hphi(std::span<const double, kMatrixSize> t1, std::span<const double, kMatrixSize> t2, int jmax, WorkArea& area) {
  assert(jmax < kSlots);
  if (jmax < 0) return;
  scratch.t.load(t1, t2);
  // The matrices serve all slots, so they are loaded once, outside this loop.
  for (int l = 0; l <= jmax; ++l) {
    scratch.v.gather(area.vpot, l);
    scratch.z.gather(area.phi0, l);
    compact_hphi(scratch.t, scratch.v, scratch.z, scratch.w);
    scratch.w.scatter(area.phi1, l);
  }
}

void hphi_plain(std::span<const double, kMatrixSize> t1, std::span<const double, kMatrixSize> t2, int jmax,
                WorkArea& area) {
  assert(jmax < kSlots);
  constexpr int n70 = kGridPoints;
  const ColMajorView<const double> a1(t1, n70);
  const ColMajorView<const double> a2(t2, n70);
  auto& phi0 = area.phi0;
  auto& phi1 = area.phi1;
  std::array<double, kGridPoints> c;

  // This pass assigns and the two below add, so it must run first.
  for (int l = 0; l <= jmax; ++l) {
    for (int i = 1; i <= n70; ++i) {
      for (int j = 1; j <= n70; ++j) {
        const std::size_t e = grid_index(l, i, j);
        phi1[e] = area.vpot[e] * phi0[e];
      }
    }
  }
  for (int l = 0; l <= jmax; ++l) {
    for (int j = 1; j <= n70; ++j) {
      for (int m = 1; m <= n70; ++m) c[m - 1] = phi0[grid_index(l, m, j)];
      for (int n = 1; n <= n70; ++n) {
        double s = 0.0;
        for (int m = 1; m <= n70; ++m) s += a1(n, m) * c[m - 1];
        // Added only once complete: adding term by term into phi1 would round differently.
        phi1[grid_index(l, n, j)] += s;
      }
    }
  }
  for (int l = 0; l <= jmax; ++l) {
    for (int i = 1; i <= n70; ++i) {
      for (int m = 1; m <= n70; ++m) c[m - 1] = phi0[grid_index(l, i, m)];
      for (int n = 1; n <= n70; ++n) {
        double s = 0.0;
        for (int m = 1; m <= n70; ++m) s += a2(n, m) * c[m - 1];
        phi1[grid_index(l, i, n)] += s;
      }
    }
  }
}

}  // namespace wexla
