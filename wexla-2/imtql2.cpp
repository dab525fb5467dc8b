#include "wexla-2/imtql2.h"

#include <cassert>
#include <utility>

#include "wexla-2/ql_sweep.h"

namespace wexla {

int imtql2(int nadd, int nm, int n, std::span<double> d, std::span<double> e, ColMajorView<double> z,
           const QlWatch& watch) {
  assert(z.ld() == nm);
  (void)nm;  // the leading dimension travels with z
  if (n < 1) return 0;
  const int ncol = nadd + 2;
  const bool track = !watch.unconverged.empty();
  if (track) {
    for (int i = 0; i < n; ++i) watch.unconverged[i] = false;
  }
  if (n == 1) return 0;
  detail::ql_shift_offdiagonal(n, e);
  // Rotation of rows i and i+1 in every carried column.
  const auto rotate_rows = [&z, ncol](int i, double sn, double cs) {
    for (int col = 1; col <= ncol; ++col) {
      const double f = z(i + 1, col);
      z(i + 1, col) = sn * z(i, col) + cs * f;
      z(i, col) = cs * z(i, col) - sn * f;
    }
  };
  for (int l = 1; l <= n; ++l) {
    if (!detail::ql_settle(l, n, d, e, rotate_rows) && track) watch.unconverged[l - 1] = true;
    if (watch.progress != nullptr) watch.progress->settled(l, n);
  }
  // Order by selection: the lowest position among equal smallest values wins;
  // the rows of z and the flags move with their values.
  for (int i = 1; i < n; ++i) {
    int k = i;
    double p = d[i - 1];
    for (int q = i + 1; q <= n; ++q) {
      if (d[q - 1] < p) {
        k = q;
        p = d[q - 1];
      }
    }
    if (k == i) continue;
    d[k - 1] = d[i - 1];
    d[i - 1] = p;
    for (int col = 1; col <= ncol; ++col) std::swap(z(i, col), z(k, col));
    if (track) std::swap(watch.unconverged[i - 1], watch.unconverged[k - 1]);
  }
  if (watch.progress != nullptr) watch.progress->end();
  return 0;
}

}  // namespace wexla
