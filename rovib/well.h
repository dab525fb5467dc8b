#pragma once
// The well of the water surface, as the checks of a grid see it before and
// after a run.
//
// kZeroPointEnergyCm1: the lowest J = 0 level of water on this surface, cm-1
// above its minimum (4634.7667 on the default grid of rovib/basis.h, which
// every enlargement leaves within 0.01 cm-1). A grid whose lowest level lies
// far from it does not hold the molecule.
//
// The stretch cut V(R) = V(R, R_e, x_e) of water's surface (radau_surface of
// Masses::water()): one Radau distance varied, the other one and the angle at
// equilibrium (kRadauEquilibrium of potential/radau.h), the path of a
// local-mode O-H stretch, which reaches
// farthest out in one distance. Along it V rises on both sides of R_e: the
// wall below (58000 cm-1 at 1.2 bohr, 1.4e5 at 1 bohr) and the stretched bond
// above (22000 cm-1 at 2.8 bohr, 47200 at 6 bohr, near the dissociation
// plateau of about 47700). Beyond 8 bohr the fit falls again, which no
// molecule does: the surface is meant for distances up to
// kMaxMeantDistance.
//
// Pure functions of the surface; each costs some hundred evaluations of it.
#include "potential/radau.h"
#include "rovib/potential.h"

namespace wexla::rovib {

inline constexpr double kZeroPointEnergyCm1 = 4634.7667;
// bohr: the largest Radau distance the surface is meant for.
inline constexpr double kMaxMeantDistance = 6.0;

// The number of J = 0 levels of water up to `limit_cm1` above the lowest, by
// symmetry: the harmonic states v1 v2 v3 (A1 for even v3, B2 for odd) with
// water's fundamentals 3657, 1595 and 3756 cm-1 lowered by a tenth for the
// anharmonicity. It overestimates the levels of the surface below 20000 cm-1
// by up to a fifth (43 for 36 at 12000, 143 for 135 at 20000). Counts are
// capped at kMaxLevelCount.
// `frequency_scale` multiplies the three fundamentals: another isotopologue's
// vibrations are water's scaled by about the ratio of the zero-point energies
// (frequency_scale_of). Without exchange symmetry the count is a1 + b2.
inline constexpr double kMaxLevelCount = 1e7;
struct LevelCount {
  double a1 = 0;
  double b2 = 0;
};
LevelCount expected_levels(double limit_cm1, double frequency_scale = 1.0);

// The scale of water's fundamentals for a molecule of these masses (u) whose
// lowest level lies `zero_point_cm1` above the minimum: zero_point_cm1 /
// kZeroPointEnergyCm1 when it is known (above 0), else the harmonic estimate
// sqrt(m_H / m) of the lighter end mass m against hydrogen's (the end atoms
// carry the motion). At most 1 for the molecules heavier than water.
double frequency_scale_of(double zero_point_cm1, double m1, double m3);

// The stretch cut at R (bohr), hartree above the minimum; StretchCut holds
// the surface for many evaluations.
double stretch_cut(double R);
class StretchCut {
public:
  StretchCut();
  double operator()(double R) const;

private:
  RadauPotential surface_;
};

// Where the stretch cut reaches `energy` (hartree) on either side of R_e: the
// classical extent of a stretch with that energy. Found by bisection to 1e-9
// bohr on [0, R_e] and [R_e, kMaxMeantDistance]; an end where the cut stays
// below `energy` is returned as it is.
struct TurningPoints {
  double inner = 0;  // bohr
  double outer = 0;  // bohr
};
TurningPoints turning_points(double energy);

// The lowest energy (hartree above the minimum) at which a stretch along the
// cut comes within `margin` bohr of either end of the radial range
// (r_min, r_max): min(V(r_min + margin), V(r_max - margin)); 0 when R_e does
// not lie inside (r_min + margin, r_max - margin). A level above it may reach
// beyond the range.
double reach_energy(double r_min, double r_max, double margin);

}  // namespace wexla::rovib
