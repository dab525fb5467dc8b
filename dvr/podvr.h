#pragma once
// Potential-optimized grid builders (to be documented by their implementation).
#include "common/line_sink.h"
#include "dvr/optimized_grid.h"

namespace wexla {

void wexla1(int n, double a, double b, double qfix, OptimizedGrid& grid, double xmass, LineSink& log);
void wexla2(int n, double a, double b, double qfix, OptimizedGrid& grid, double xmass, LineSink& log);
void wexla3(int n, double a, double b, double unused1, double unused2, OptimizedGrid& grid, double xmass,
            LineSink& log);

}  // namespace wexla
