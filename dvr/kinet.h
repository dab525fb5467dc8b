#pragma once
// Sine-DVR kinetic-energy matrix (to be documented by its implementation).
#include <span>

namespace wexla {

void kinet(int n, double a, double b, int nd, std::span<double> t, std::span<double> x, double xmass);

}  // namespace wexla
