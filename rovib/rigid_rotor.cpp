#include "rovib/rigid_rotor.h"

#include <algorithm>
#include <cmath>

#include "potential/constants.h"
#include "potential/radau.h"
#include "tridiagonal/sturm.h"

namespace wexla::rovib {

RotationalConstants equilibrium_rotational_constants(const Isotopologue& m) {
  // Atom 1 and atom 3 at r_e from the central atom, theta_e / 2 on either
  // side of the x axis; masses in electron masses, lengths in bohr.
  const double r = kBondEquilibrium.r1;
  const double half_cos = std::sqrt(0.5 * (1.0 + kBondEquilibrium.cb));
  const double half_sin = std::sqrt(0.5 * (1.0 - kBondEquilibrium.cb));
  const double mass[3] = {m.m1 * kElectronMassesPerAmu, m.m2 * kElectronMassesPerAmu, m.m3 * kElectronMassesPerAmu};
  const double x[3] = {r * half_cos, 0.0, r * half_cos};
  const double y[3] = {r * half_sin, 0.0, -r * half_sin};
  const double total = mass[0] + mass[1] + mass[2];
  const double cx = (mass[0] * x[0] + mass[1] * x[1] + mass[2] * x[2]) / total;
  const double cy = (mass[0] * y[0] + mass[1] * y[1] + mass[2] * y[2]) / total;
  double ixx = 0, iyy = 0, ixy = 0;
  for (int i = 0; i < 3; ++i) {
    const double dx = x[i] - cx, dy = y[i] - cy;
    ixx += mass[i] * dy * dy;
    iyy += mass[i] * dx * dx;
    ixy -= mass[i] * dx * dy;
  }
  // The in-plane principal moments; the one out of the plane is their sum.
  const double mean = 0.5 * (ixx + iyy);
  const double spread = std::sqrt(0.25 * (ixx - iyy) * (ixx - iyy) + ixy * ixy);
  const double ia = mean - spread, ib = mean + spread, ic = ixx + iyy;
  return {kAutocm / (2.0 * ia), kAutocm / (2.0 * ib), kAutocm / (2.0 * ic)};
}

std::vector<double> rigid_rotor_levels(const RotationalConstants& rc, int J) {
  const double jj = J * (J + 1.0);
  std::vector<double> levels;
  levels.reserve(static_cast<std::size_t>(2 * J + 1));
  std::vector<double> alpha, beta;
  // The chains of K = first, first + 2, ..., J: first = -J (K + J even) and
  // -J + 1 (K + J odd).
  for (int first = -J; first <= -J + 1 && first <= J; ++first) {
    alpha.clear();
    beta.clear();
    for (int K = first; K <= J; K += 2) {
      alpha.push_back(0.5 * (rc.b + rc.c) * (jj - K * K) + rc.a * K * K);
      if (K + 2 <= J)
        beta.push_back(0.25 * (rc.b - rc.c) * std::sqrt((jj - K * (K + 1.0)) * (jj - (K + 1.0) * (K + 2.0))));
    }
    if (alpha.size() == 1) {
      levels.push_back(alpha[0]);
      continue;
    }
    const SturmMatrix chain(alpha, beta);
    for (int i = 1; i <= chain.order(); ++i) levels.push_back(chain.eigenvalue(chain.order(), i));
  }
  std::sort(levels.begin(), levels.end());
  return levels;
}

}  // namespace wexla::rovib
