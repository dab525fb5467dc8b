/*
 * Holds the table of known molecules and answers lookups by name or by masses, with everything
 * about nuclear spin derived from one place. spin_statistics classifies a molecule, and the
 * weight, isomer and text functions read only that classification.
 */
#include "rovib/isotopologues.h"

#include <array>

#include "potential/constants.h"
#include "rovib/well.h"

namespace wexla::rovib {
namespace {

using namespace atomic_mass;

// The order of the end atoms matters to the mass lookup: HDO is listed with D as atom 1, so H,
// 16O, D does not match it and becomes "custom".
const std::array<Isotopologue, 7> kNamed = {{
    {"H2O", kH, kO16, kH, 1, 3, true, 4634.7667},
    {"D2O", kD, kO16, kD, 6, 3, true, 3387.2043},
    {"HDO", kD, kO16, kH, 6, 0, true, 4019.7088},
    {"H2-17O", kH, kO17, kH, 1, 3, true, 4626.8505},
    {"H2-18O", kH, kO18, kH, 1, 3, true, 4619.8274},
    {"D2-18O", kD, kO18, kD, 6, 3, true, 3366.7186},
    {"HD-18O", kD, kO18, kH, 6, 0, true, 4002.0898},
}};

}  // namespace

bool Isotopologue::is_water() const { return m1 == kH && m2 == kO16 && m3 == kH; }

double Isotopologue::zero_point_estimate_cm1() const {
  if (zero_point_cm1 > 0) return zero_point_cm1;
  return kZeroPointEnergyCm1 * frequency_scale_of(0.0, m1, m3);
}

std::string common_name(const Isotopologue& molecule) {
  return molecule.is_water() ? std::string("water") : molecule.name;
}

// For a molecule with exchange symmetry any value not above zero counts as odd; unknown weights
// give 0.
int SpinStatistics::weight(int exchange) const {
  switch (kind) {
    case Kind::exchange: return exchange > 0 ? even : odd;
    case Kind::single: return even;
    case Kind::unknown: break;
  }
  return 0;
}

// For H2O, even 1 and odd 3 make -1 the ortho class, so +1 is "para"; for D2O, 6 and 3 reverse
// this.
const char* SpinStatistics::isomer(int exchange) const {
  if (!exchange_symmetry) return "";
  if (kind != Kind::exchange) return "?";
  return exchange == ortho_exchange() ? "ortho" : "para";
}

SpinStatistics spin_statistics(const Isotopologue& m) {
  SpinStatistics s;
  s.exchange_symmetry = m.symmetric();
  // The symmetry is recorded before this return, so an unnamed molecule with equal ends gets the
  // isomer "?" rather than "".
  if (!m.named) return s;
  s.kind = m.symmetric() ? SpinStatistics::Kind::exchange : SpinStatistics::Kind::single;
  s.even = m.weight_even;
  s.odd = m.symmetric() ? m.weight_odd : 0;
  return s;
}

std::string spin_weights_text(const Isotopologue& m) {
  const SpinStatistics s = spin_statistics(m);
  switch (s.kind) {
    case SpinStatistics::Kind::exchange:
      return "even " + std::to_string(s.even) + ", odd " + std::to_string(s.odd) + " under the exchange";
    case SpinStatistics::Kind::single: return std::to_string(s.even) + " for every level";
    case SpinStatistics::Kind::unknown: break;
  }
  return "not known";
}

NuclearSpin nuclear_spin(const Isotopologue& m, int exchange) {
  const SpinStatistics s = spin_statistics(m);
  return {s.weight(exchange), s.isomer(exchange)};
}

std::span<const Isotopologue> named_isotopologues() { return kNamed; }

// The pointer refers to the static table and must not be freed.
const Isotopologue* find_isotopologue(std::string_view name) {
  for (const Isotopologue& m : kNamed)
    if (m.name == name) return &m;
  return nullptr;
}

Isotopologue isotopologue_of_masses(double m1, double m2, double m3) {
  // Exact comparison of doubles: a mass differing in its last bit yields "custom", without
  // weights.
  for (const Isotopologue& m : kNamed)
    if (m.m1 == m1 && m.m2 == m2 && m.m3 == m3) return m;
  return {"custom", m1, m2, m3, 0, 0, false, 0};
}

std::string isotopologue_names() {
  std::string names;
  for (const Isotopologue& m : kNamed) names += (names.empty() ? "" : ", ") + m.name;
  return names;
}

}  // namespace wexla::rovib
