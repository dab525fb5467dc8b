#pragma once
// An exact power-of-two scaling of a tridiagonal matrix whose entries are all
// tiny, so that its QL sweep runs in normal floating point.
//
// The sweep's convergence test ("adding |e(m)| leaves |d(m)| + |d(m+1)|
// unchanged") passes once e(m) falls below the rounding unit of the diagonal.
// When every entry is below 2^-500 that unit, and the small quantities of the
// rotations, lie in or near the subnormal range: there each operation is many
// times slower and the precision is absolute, so the test may never pass (all
// coefficients 1e-310: most eigenvalues give up after 30 iterations each). A
// matrix scaled by 2^s has the eigenvalues of the original times 2^s and the
// same rotations, hence the same eigenvector rows; multiplying by a power of
// two is exact, subnormal entries included.
//
// scale_up_tiny multiplies d(1..n) and e(2..n) by 2^s, with s chosen so that the
// largest magnitude lands in [1, 2), and returns s (e(1) is not read). It
// returns 0 and changes nothing when that magnitude is 2^-500 or more (every
// matrix of a sound run: the factor is 1 and the bits are those of the plain
// sweep), when every entry is zero, and when an entry is not a finite number.
// scale_down multiplies d(1..n) by 2^-s: the eigenvalues of the original
// matrix, each rounded once. Cost: one pass over the entries; no allocation.
#include <span>

namespace wexla {

inline constexpr int kTinyExponent = -500;  // entries below 2^-500 are tiny

int scale_up_tiny(int n, std::span<double> d, std::span<double> e);
void scale_down(int n, std::span<double> d, int s);

}  // namespace wexla
