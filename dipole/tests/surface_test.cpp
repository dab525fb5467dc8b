// The built-in charge model and the conversion of a surface's in-plane
// components to the body frame of the rotational basis, against the geometry
// built atom by atom: the canonical point at the origin, the end atoms at the
// Radau vectors, the central atom on the line from the canonical point away
// from the end atoms' centre of mass (P = O + (1 - alpha)(G - O)).
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "dipole/body_frame.h"
#include "dipole/charges.h"
#include "dipole/units.h"
#include "potential/radau.h"

namespace wexla::dipole {
namespace {

struct Vec2 {
  double x, z;
};
Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.z - b.z}; }
Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.z + b.z}; }
Vec2 operator*(double s, Vec2 a) { return {s * a.x, s * a.z}; }
double norm(Vec2 a) { return std::hypot(a.x, a.z); }

// The bond vectors of the molecule at Radau point (R1, R2, x) in the body frame.
struct Atoms {
  Vec2 b1, b2;
};
Atoms place_atoms(const AtomMasses& m, double R1, double R2, double x) {
  const double alpha = std::sqrt(m.m2 / (m.m1 + m.m2 + m.m3));
  const Vec2 h1{R1 * std::sqrt(1.0 - x * x), R1 * x}, h3{0.0, R2};
  const Vec2 centre = (1.0 / (m.m1 + m.m3)) * (m.m1 * h1 + m.m3 * h3);
  const Vec2 o = (-(1.0 - alpha) / alpha) * centre;
  return {h1 - o, h3 - o};
}

// A surface with both components varying, and the geometries it was given.
class Recording final : public Surface {
public:
  void evaluate(const BondGeometries& g, const InPlaneDipole& out) const override {
    for (std::size_t i = 0; i < g.r1.size(); ++i) {
      out.bisector[i] = 1.1 + 0.3 * (g.r1[i] + g.r2[i]) - 0.7 * g.cos_hoh[i];
      out.perpendicular[i] = 0.9 * (g.r1[i] - g.r2[i]) + 0.2 * g.cos_hoh[i];
      seen.push_back({g.r1[i], g.r2[i], g.cos_hoh[i]});
    }
  }
  std::string name() const override { return "recording"; }
  mutable std::vector<BondCoords> seen;
};

struct Molecule {
  const char* name;
  AtomMasses masses;  // u
};
const Molecule kMolecules[] = {
    {"H2O", {atomic_mass::kH, atomic_mass::kO16, atomic_mass::kH}},
    {"HDO", {atomic_mass::kD, atomic_mass::kO16, atomic_mass::kH}},
    {"DHO", {atomic_mass::kH, atomic_mass::kO16, atomic_mass::kD}},
    {"D2-18O", {atomic_mass::kD, atomic_mass::kO18, atomic_mass::kD}},
};

TEST(ChargeModel, HasTheStatedDipoleAtTheMinimumAlongTheBisector) {
  EXPECT_NEAR(Charges::charge(), 0.32919433219605165, 1e-16);
  const BondCoords& e = kBondEquilibrium;
  const std::vector<double> r1{e.r1}, r2{e.r2}, c{e.cb};
  std::vector<double> bis(1), perp(1);
  Charges().evaluate({r1, r2, c}, {bis, perp});
  EXPECT_NEAR(bis[0], Charges::kDipoleAtMinimum, 1e-15);
  EXPECT_EQ(perp[0], 0.0);
}

// Every molecule, random points inside the grids' range: the charges' body
// dipole is q (b1 + b2), and any surface's components land along the bisector
// and the perpendicular of the bond vectors built atom by atom; the surface
// sees the bond coordinates of those atoms.
TEST(BodyFrame, MatchesTheMoleculeBuiltAtomByAtom) {
  std::mt19937_64 random(26);
  std::uniform_real_distribution<double> length(1.2, 3.2), cosine(-0.98, 0.98);
  for (const Molecule& molecule : kMolecules) {
    SCOPED_TRACE(molecule.name);
    constexpr int kPoints = 200;
    std::vector<double> R1(kPoints), R2(kPoints), x(kPoints);
    for (int i = 0; i < kPoints; ++i) R1[i] = length(random), R2[i] = length(random), x[i] = cosine(random);
    std::vector<double> z(kPoints), xc(kPoints), cz(kPoints), cx(kPoints);
    const Recording recording;
    body_frame_dipole(recording, molecule.masses, {R1, R2, x}, {z, xc});
    body_frame_dipole(Charges(), molecule.masses, {R1, R2, x}, {cz, cx});
    ASSERT_EQ(recording.seen.size(), static_cast<std::size_t>(kPoints));
    for (int i = 0; i < kPoints; ++i) {
      const Atoms atoms = place_atoms(molecule.masses, R1[i], R2[i], x[i]);
      const double r1 = norm(atoms.b1), r2 = norm(atoms.b2);
      const double cb = (atoms.b1.x * atoms.b2.x + atoms.b1.z * atoms.b2.z) / (r1 * r2);
      const BondCoords& seen = recording.seen[i];
      EXPECT_NEAR(seen.r1, r1, 1e-14 * r1);
      EXPECT_NEAR(seen.r2, r2, 1e-14 * r2);
      EXPECT_NEAR(seen.cb, cb, 1e-14);

      const Vec2 u1 = (1.0 / r1) * atoms.b1, u2 = (1.0 / r2) * atoms.b2;
      const Vec2 e_bis = (1.0 / norm(u1 + u2)) * (u1 + u2), e_perp = (1.0 / norm(u1 - u2)) * (u1 - u2);
      const double bis = 1.1 + 0.3 * (r1 + r2) - 0.7 * cb, perp = 0.9 * (r1 - r2) + 0.2 * cb;
      EXPECT_NEAR(z[i], bis * e_bis.z + perp * e_perp.z, 1e-13);
      EXPECT_NEAR(xc[i], bis * e_bis.x + perp * e_perp.x, 1e-13);

      const Vec2 mu = (Charges::charge() / kDebye) * (atoms.b1 + atoms.b2);
      EXPECT_NEAR(cz[i], mu.z, 1e-13);
      EXPECT_NEAR(cx[i], mu.x, 1e-13);
    }
  }
}

// Water: the closed form of the charges in the body frame, mu_z = (q/alpha)
// (R1 x + R2), mu_x = (q/alpha) R1 sqrt(1 - x^2), at the fixture's numbers.
TEST(BodyFrame, ChargesOfWaterTakeTheClosedForm) {
  const AtomMasses water{atomic_mass::kH, atomic_mass::kO16, atomic_mass::kH};
  const double q_alpha = 0.34932128647248351 / kDebye;  // debye per bohr
  const std::vector<double> R1{1.2666666666666666, 1.8, 3.1333333333333333}, R2{3.1333333333333333, 1.8, 1.5},
      x{-0.9602898564975364, -0.52553240991632932, 0.96028985649753629};
  std::vector<double> z(3), xc(3);
  body_frame_dipole(Charges(), water, {R1, R2, x}, {z, xc});
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(z[i], q_alpha * (R1[i] * x[i] + R2[i]), 2e-15 * q_alpha * (R1[i] + R2[i]));
    EXPECT_NEAR(xc[i], q_alpha * R1[i] * std::sqrt(1.0 - x[i] * x[i]), 2e-15 * q_alpha * R1[i]);
  }
}

}  // namespace
}  // namespace wexla::dipole
