/*
 * Screens the order, then passes the matrix to imtql1 or, after seeding two columns of z, to
 * imtql2.
 */
#include "wexla-2/rst1nx.h"

#include <cstdint>
#include <limits>

#include "wexla-2/imtql1.h"
#include "wexla-2/imtql2.h"

namespace wexla {

int rst1nx(int nm, int n, std::span<double> d, std::span<double> e, int matz, int nadd, ColMajorView<double> z,
           const QlWatch& watch) {
  if (nm < n) {
    // Taken in 64 bits because 10 n overflows a 32-bit int from n = 214748365 on.
    const std::int64_t code = 10 * static_cast<std::int64_t>(n);
    return code > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(code);
  }
  if (n < 1) return 0;
  if (matz == 0) return imtql1(n, d, e, watch);
  for (int i = 1; i <= n; ++i) {
    z(i, 1) = 0.0;
    z(i, 2) = 0.0;
  }
  z(1, 1) = 1.0;
  z(n, 2) = 1.0;
  return imtql2(nadd, nm, n, d, e, z, watch);
}

}  // namespace wexla
