// A dipole library that returns 0 with values that are not finite. With six
// geometries the perpendicular component of the third is infinite; with any
// other count the bisector components from the third on are never written.
#include <limits>

#include "wexla/dipole_surface.h"

extern "C" int wexla_dipole_surface(int64_t count, const double*, const double*, const double*, double* a, double* b) {
  for (int64_t i = 0; i < count; ++i) {
    if (count == 6 || i < 2) a[i] = 1.0;
    b[i] = count == 6 && i == 2 ? std::numeric_limits<double>::infinity() : 0.0;
  }
  return 0;
}
