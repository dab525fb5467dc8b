// A dipole library whose function has the wrong name (a C++ name, mangled, and
// no wexla_dipole_surface).
#include <cstdint>

int dipole_surface(std::int64_t count, const double*, const double*, const double*, double* a, double* b) {
  for (std::int64_t i = 0; i < count; ++i) a[i] = b[i] = 0.0;
  return 0;
}
