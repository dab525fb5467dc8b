/* The function a dipole moment surface library provides, loaded at run time.
 *
 * A user's surface is a shared library (C, C++ with extern "C", or Fortran with
 * bind(C)) that defines one function with this name and signature:
 *
 *   int wexla_dipole_surface(int64_t count, const double* r1, const double* r2,
 *                            const double* cos_hoh, double* mu_bisector,
 *                            double* mu_perpendicular);
 *
 * For each geometry i = 0 .. count - 1 of the arrays r1[i], r2[i] (the bond
 * lengths from the oxygen to hydrogen 1 and hydrogen 2, bohr) and cos_hoh[i]
 * (the cosine of the angle H1-O-H2), it writes the two components of the dipole
 * moment in the plane of the molecule, in debye:
 *   mu_bisector[i]       along the bisector of the two bond directions,
 *                        positive from the oxygen toward the hydrogens' side;
 *   mu_perpendicular[i]  perpendicular to the bisector in the plane, positive
 *                        toward hydrogen 1's side.
 * (The component out of the plane is zero by symmetry.) Hydrogen 1 is the
 * molecule's atom 1 (for HDO the deuterium). It returns 0 when every value is
 * written; any other value is an error code, and the run stops naming the
 * library and the code. Every value written must be finite. The function is
 * called from one thread at a time, with whole arrays (a few calls per run,
 * each with up to some hundred thousand geometries); it must not keep the
 * pointers.
 *
 * Fortran:
 *   integer(c_int) function wexla_dipole_surface(count, r1, r2, cos_hoh,
 *       mu_bisector, mu_perpendicular) bind(C, name="wexla_dipole_surface")
 *     use iso_c_binding
 *     integer(c_int64_t), value :: count
 *     real(c_double), intent(in) :: r1(count), r2(count), cos_hoh(count)
 *     real(c_double), intent(out) :: mu_bisector(count), mu_perpendicular(count)
 *
 * Build: cc -O2 -fPIC -shared -o libmydipole.so mydipole.c (or the same with
 * c++, gfortran). */
#ifndef WEXLA_DIPOLE_SURFACE_H
#define WEXLA_DIPOLE_SURFACE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The name the program looks up in the library. */
#define WEXLA_DIPOLE_SURFACE_SYMBOL "wexla_dipole_surface"

typedef int (*wexla_dipole_surface_fn)(int64_t count, const double* r1, const double* r2, const double* cos_hoh,
                                       double* mu_bisector, double* mu_perpendicular);

int wexla_dipole_surface(int64_t count, const double* r1, const double* r2, const double* cos_hoh, double* mu_bisector,
                         double* mu_perpendicular);

#ifdef __cplusplus
}
#endif

#endif
