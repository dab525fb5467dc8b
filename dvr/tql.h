#pragma once
// Dense symmetric eigensolver (to be documented by its implementation).
#include <span>

namespace wexla {

void tred2(int nd, int n, std::span<double> a, std::span<double> d, std::span<double> e);
void tql(int nd, int n, std::span<double> a, std::span<double> d, std::span<double> e);

}  // namespace wexla
