#include "wexla-2/imtql1.h"

#include "wexla-2/ql_sweep.h"

namespace wexla {

int imtql1(int n, std::span<double> d, std::span<double> e, const QlWatch& watch) {
  if (n < 1) return 0;
  const bool track = !watch.unconverged.empty();
  if (track) {
    for (int i = 0; i < n; ++i) watch.unconverged[i] = false;
  }
  if (n == 1) return 0;
  detail::ql_shift_offdiagonal(n, e);
  const auto no_rotation = [](int, double, double) {};
  for (int l = 1; l <= n; ++l) {
    if (detail::ql_settle(l, n, d, e, no_rotation)) {
      // Insert the converged d(l) into the ordered prefix d(1..l-1), after any
      // equal values; the flags of the prefix move with their values.
      const double p = d[l - 1];
      int i = l;
      for (; i >= 2; --i) {
        if (p >= d[i - 2]) break;
        d[i - 1] = d[i - 2];
        if (track) watch.unconverged[i - 1] = watch.unconverged[i - 2];
      }
      d[i - 1] = p;
      if (track) watch.unconverged[i - 1] = false;
    } else if (track) {
      watch.unconverged[l - 1] = true;
    }
    if (watch.progress != nullptr) watch.progress->settled(l, n);
  }
  if (watch.progress != nullptr) watch.progress->end();
  return 0;
}

}  // namespace wexla
