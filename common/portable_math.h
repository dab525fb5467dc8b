#pragma once
// Elementary functions that give the same bits on every machine.
//
// The system's numbers must not depend on the processor: the C library picks,
// at run time, different code paths for exp, sin, cos, tanh and acos on
// processors with and without fused multiply-add, and their last bits differ
// (a different "ck.dat" on an older processor). These versions use only IEEE
// additions, multiplications, divisions and square roots (each correctly
// rounded), in a fixed order and without contraction, so their results are the
// same wherever the program runs, whatever the compiler flags.
//
// Accuracy: within about 1 unit in the last place (2 for tanh) on the domains
// below; exact at the special points (exp(0) = 1, sin(0) = 0, cos(0) = 1,
// acos(1) = 0, acos(-1) = 3.141592653589793, tanh(0) = 0, signed zeros kept).
// NaN in gives NaN out.
//   exp(x)   all x; overflows to +inf above 709.78, underflows to 0 below -745.13
//   sin(x), cos(x)   |x| < 8e5 (the reduction by pi/2 is exact there); larger
//            arguments still give reproducible but less accurate values; +-inf
//            gives NaN
//   tanh(x)  all x
//   acos(x)  -1 <= x <= 1; NaN outside
// Cost: a few tens of operations each; no tables, no state.
namespace wexla::portable {

double exp(double x);
double sin(double x);
double cos(double x);
double tanh(double x);
double acos(double x);

}  // namespace wexla::portable
