// A dipole library that reports an error: it writes its values, then returns 7.
#include "wexla/dipole_surface.h"

extern "C" int wexla_dipole_surface(int64_t count, const double*, const double*, const double*, double* a, double* b) {
  for (int64_t i = 0; i < count; ++i) a[i] = b[i] = 0.0;
  return 7;
}
