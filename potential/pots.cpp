#include "potential/pots.h"

#include <cmath>

#include "common/portable_math.h"

namespace wexla {

namespace {

// Units of the expansion (single-precision values widened to 64 bits).
constexpr double kBohrToAngstrom = 0.529177188873291;
constexpr double kCmPerHartree = 219474.625;

// Morse-type stretch variable y = 1 - exp(-a (r - re)), r in angstrom.
constexpr double kBondEq = 0.9579206109046936;    // angstrom
constexpr double kMorseExp = 2.2260000705718994;  // per angstrom
// Bend variable x = cos(theta) + shift, zero at the equilibrium angle.
constexpr double kBendShift = 0.2503740383823295;

// Polynomial coefficients in cm-1; index = power of x.
constexpr double c0[9] = {0.0,
                          0.0,
                          18902.44140625,
                          1893.9979248046875,
                          4096.734375,
                          -1959.60107421875,
                          4484.15869140625,
                          4044.553955078125,
                          -4771.4501953125};
constexpr double c1[5] = {0.0, -6152.4013671875, -2902.13916015625, -5732.6845703125, 953.8876342773438};
constexpr double c11[2] = {-1031.9305419921875, 6023.83447265625};
constexpr double c2[3] = {42909.890625, -2767.19189453125, -3394.2470703125};
constexpr double c21[3] = {-1146.4910888671875, 9884.4169921875, 3040.34033203125};
constexpr double c3[3] = {0.0, 124.23529052734375, -1282.506591796875};
constexpr double c31[2] = {-422.033935546875, -7238.099609375};
constexpr double c4 = 2040.9674072265625;
constexpr double c5 = -4969.24560546875;
constexpr double c6 = 8108.49658203125;
constexpr double c7 = 90.0;

// Hydrogen-hydrogen term: auxiliary-distance mixing, switching and exponents.
constexpr double kMixMain = 0.9714045127232869;
constexpr double kMixCross = 0.028595487276713127;
constexpr double kMixProduct = 0.05555557076824093;  // 2 kMixMain kMixCross
constexpr double kSqrt2 = 1.4142135381698608;
constexpr double kSwitchPlus = 0.05000000074505806;
constexpr double kSwitchMinus = 0.10000000149011612;
constexpr double kHHShift = 1.1900000131130213;  // bohr

double stretch(double r) { return 1.0 - portable::exp(-kMorseExp * (kBohrToAngstrom * r - kBondEq)); }

}  // namespace

double pots(double r1, double r2, double theta) {
  const double y1 = stretch(r1);
  const double y2 = stretch(r2);
  const double ct = portable::cos(theta);
  const double x = ct + kBendShift;

  // Powers of x, each one product more than the previous.
  double xp[9];
  xp[0] = 1.0;
  for (int k = 1; k < 9; ++k) xp[k] = xp[k - 1] * x;

  // Each P(x) summed in ascending powers of x.
  double p0 = 0.0;
  for (int k = 2; k <= 8; ++k) p0 += c0[k] * xp[k];
  double p1 = 0.0;
  for (int k = 1; k <= 4; ++k) p1 += c1[k] * xp[k];
  const double p11 = c11[0] + c11[1] * x;
  const double p2 = c2[0] + c2[1] * x + c2[2] * xp[2];
  const double p21 = c21[0] + c21[1] * x + c21[2] * xp[2];
  const double p3 = c3[1] * x + c3[2] * xp[2];
  const double p31 = c31[0] + c31[1] * x;

  const double y1_2 = y1 * y1, y2_2 = y2 * y2;
  const double y1_3 = y1_2 * y1, y2_3 = y2_2 * y2;
  const double y1_4 = y1_3 * y1, y2_4 = y2_3 * y2;
  const double y1_5 = y1_4 * y1, y2_5 = y2_4 * y2;
  const double y1_6 = y1_5 * y1, y2_6 = y2_5 * y2;
  const double y1_7 = y1_6 * y1, y2_7 = y2_6 * y2;

  const double vpoly = p0 + p1 * (y1 + y2) + p11 * (y1 * y2) + p2 * (y1_2 + y2_2) + p21 * (y1_2 * y2 + y1 * y2_2) +
                       p3 * (y1_3 + y2_3) + p31 * (y1_3 * y2 + y1 * y2_3) + c4 * (y1_4 + y2_4) + c5 * (y1_5 + y2_5) +
                       c6 * (y1_6 + y2_6) + c7 * (y1_7 + y2_7);

  // Hydrogen-hydrogen repulsion, its exponents damped by a switching factor in
  // two auxiliary distances (angstrom) that mix both bonds.
  const double a1 = kMixMain * r1, b1 = kMixCross * r2;
  const double rr1 = kBohrToAngstrom * std::sqrt(a1 * a1 + b1 * b1 + kMixProduct * r1 * r2 * ct);
  const double a2 = kMixMain * r2, b2 = kMixCross * r1;
  const double rr2 = kBohrToAngstrom * std::sqrt(a2 * a2 + b2 * b2 + kMixProduct * r2 * r1 * ct);
  const double splus = (rr1 + rr2) / kSqrt2;
  const double sminus = (rr1 - rr2) / kSqrt2;
  const double s =
      (1.0 - portable::tanh(kSwitchPlus * (splus * splus))) * (1.0 - portable::tanh(kSwitchMinus * (sminus * sminus)));
  const double rhh = std::sqrt(r1 * r1 + r2 * r2 - 2.0 * r1 * r2 * ct);
  const double d = (rhh - kHHShift) * kBohrToAngstrom;
  const double vhh = 50.0 * portable::exp(-22.0 * s * d) + 10.0 * portable::exp(-13.5 * s * d);

  return (vpoly + vhh) / kCmPerHartree;
}

}  // namespace wexla
