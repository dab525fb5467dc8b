#pragma once
// The limit of a rotational run whose limit is not given.
//
// One limit serves every block (the solver's: the levels up to it above the
// J = 0 ground level), so no fixed value suits every J: the J = 0 default,
// 12000 cm-1, gives 2079 levels of water at J = 0 .. 7 (most of them of
// excited vibrational states), while the ground state's J = 20 levels begin
// near 4000 cm-1 and those of J = 50 near 24000. What a spectroscopist who
// asks for J wants first is the rotational ladders of the lowest vibrational
// states there. The default follows the largest J of the run and is made
// before the solve from the molecule alone:
//
//   limit = E_low(J_top) + kBendQuanta nu_2, rounded up to a multiple of
//           kLimitStep
//
// E_low(J) the lowest level of J of the rigid rotor at the equilibrium
// geometry (rovib/rigid_rotor.h: some per cent from the ground state's
// J_0,J, centrifugal distortion being small at low Ka); nu_2 the molecule's
// bend fundamental, water's kWaterBendCm1 times the molecule's frequency
// scale (rovib::frequency_scale_of). So the largest J holds the ground
// state's levels from its lowest up to a quarter of a bend quantum above the
// bend's own lowest, and each lower J more of its ladders; a run of J = 0
// alone holds the ground level and the bend fundamental. Water: 2000 cm-1 for
// J = 0, 2600 for J up to 7, 6200 for J up to 20; D2O 1600 for J up to 3.
#include <span>

#include "rovib/isotopologues.h"

namespace wexla::problem {

inline constexpr double kWaterBendCm1 = 1594.7;  // water's bend fundamental on this surface
inline constexpr double kBendQuanta = 1.25;
inline constexpr double kLimitStep = 100.0;  // cm-1

// The default limit of a rotational run of `molecule` over the J of `js`
// (ascending, not empty), cm-1.
double default_rotational_limit_cm1(const rovib::Isotopologue& molecule, std::span<const int> js);

}  // namespace wexla::problem
