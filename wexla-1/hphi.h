#pragma once
// The Hamiltonian of the two stretches applied to a grid vector, in factored form.
//
// In the product basis of the two optimized grids the potential is diagonal and
// each kinetic operator acts along its own coordinate:
//   (H phi)(l, i, j) = vpot(l, i, j) phi(l, i, j)
//                    + sum over m = 1..70 of T1(i, m) phi(l, m, j)
//                    + sum over m = 1..70 of T2(j, m) phi(l, i, m).
// Each kinetic sum starts at 0.0 and adds in increasing m; each element ends as
// ((potential term) + (q1 sum)) + (q3 sum). No term couples two slots.
#include <span>

#include "wexla-1/compact_hamiltonian.h"
#include "wexla-1/work_area.h"

namespace wexla {

// The fast form for any number of slots. The program itself never calls it: its
// recursion (jmax = 0) runs CompactLanczos (wexla-1/compact_lanczos.h) on the
// same kernel, and the plain-loop build wexla-1-plain runs hphi_plain. hphi is
// called by the tests, which hold it to hphi_plain bit for bit, and by the
// benchmark.
//
// area.phi1 = H area.phi0 on the slots 0..jmax (jmax <= 7; a negative jmax does
// nothing). T1, T2 are the 70 x 70 kinetic matrices of q1 and q3, element (n, m)
// at (n - 1) + 70 (m - 1), hartree; any values, symmetry is not assumed. Slots
// above jmax of phi1, and phi0, vpot, T1, T2 are left unchanged.
// Each slot goes through compact_hphi, the same bytes as hphi_plain. Uses static
// scratch (not reentrant); allocates nothing. Cost per slot: 2 x 70^3 multiplies
// and adds plus the copies in and out.
void hphi(std::span<const double, kMatrixSize> t1, std::span<const double, kMatrixSize> t2, int jmax,
          WorkArea& area = phi);

// The same result by the plain loops: potential term over all elements, then for
// each line along q1 (fixed j) the 70 sums gathered through a scratch line, then
// likewise along q3. The reference of the fast paths.
void hphi_plain(std::span<const double, kMatrixSize> t1, std::span<const double, kMatrixSize> t2, int jmax,
                WorkArea& area = phi);

}  // namespace wexla
