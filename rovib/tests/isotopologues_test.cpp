// The molecules by name and by masses: their spin statistics (the weight and
// isomer of a level from its exchange character) and the zero-point energy
// the grid checks compare with.
#include "rovib/isotopologues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "rovib/well.h"

namespace wexla::rovib {
namespace {

TEST(Isotopologues, NuclearSpinFollowsTheStatisticsOfTheEndNuclei) {
  const Isotopologue custom_symmetric = isotopologue_of_masses(1.5, 16.0, 1.5);
  const Isotopologue custom_asymmetric = isotopologue_of_masses(1.2, 16.0, 1.9);
  const struct {
    const Isotopologue* molecule;
    int exchange;
    int weight;
    std::string isomer;
  } cases[] = {
      // Two protons (fermions): the odd levels take the triplet, ortho.
      {find_isotopologue("H2O"), 1, 1, "para"},
      {find_isotopologue("H2O"), -1, 3, "ortho"},
      {find_isotopologue("H2-18O"), -1, 3, "ortho"},
      // Two deuterons (bosons): the even levels take the six symmetric states.
      {find_isotopologue("D2O"), 1, 6, "ortho"},
      {find_isotopologue("D2O"), -1, 3, "para"},
      // No exchange: every spin state with every level, no isomers.
      {find_isotopologue("HDO"), 0, 6, ""},
      {find_isotopologue("HD-18O"), 0, 6, ""},
      // Nuclei not known: no weight; with exchange symmetry the isomer is not
      // known either ("?"), without it there is none.
      {&custom_symmetric, 1, 0, "?"},
      {&custom_symmetric, -1, 0, "?"},
      {&custom_asymmetric, 0, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.molecule->name + " exchange " + std::to_string(c.exchange));
    const NuclearSpin spin = nuclear_spin(*c.molecule, c.exchange);
    EXPECT_EQ(spin.weight, c.weight);
    EXPECT_EQ(spin.isomer, c.isomer);
  }
}

// What the outputs say of a molecule's weights: two by the exchange class,
// one for every level without exchange symmetry, or not known (whether or not
// the levels split by the exchange).
TEST(Isotopologues, SpinStatisticsSayWhatIsKnownOfTheWeights) {
  using Kind = SpinStatistics::Kind;
  const struct {
    Isotopologue molecule;
    Kind kind;
    bool exchange_symmetry;
    int even, odd;
    const char* text;
  } cases[] = {
      {*find_isotopologue("H2O"), Kind::exchange, true, 1, 3, "even 1, odd 3 under the exchange"},
      {*find_isotopologue("D2-18O"), Kind::exchange, true, 6, 3, "even 6, odd 3 under the exchange"},
      {*find_isotopologue("HDO"), Kind::single, false, 6, 0, "6 for every level"},
      {isotopologue_of_masses(1.5, 16.0, 1.5), Kind::unknown, true, 0, 0, "not known"},
      {isotopologue_of_masses(1.2, 16.0, 1.9), Kind::unknown, false, 0, 0, "not known"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.molecule.name);
    const SpinStatistics s = spin_statistics(c.molecule);
    EXPECT_EQ(s.kind, c.kind);
    EXPECT_EQ(s.known(), c.kind != Kind::unknown);
    EXPECT_EQ(s.exchange_symmetry, c.exchange_symmetry);
    EXPECT_EQ(s.even, c.even);
    EXPECT_EQ(s.odd, c.odd);
    EXPECT_EQ(spin_weights_text(c.molecule), c.text);
  }
  // Ortho is the class of the larger weight: odd for protons, even for deuterons.
  EXPECT_EQ(spin_statistics(*find_isotopologue("H2O")).ortho_exchange(), -1);
  EXPECT_EQ(spin_statistics(*find_isotopologue("D2O")).ortho_exchange(), 1);
}

TEST(Isotopologues, WaterIsKnownByItsMassesAndNamedAsWater) {
  EXPECT_TRUE(find_isotopologue("H2O")->is_water());
  EXPECT_TRUE(isotopologue_of_masses(1.00782503207, 15.99491461956, 1.00782503207).is_water());
  for (const char* other : {"D2O", "HDO", "H2-17O", "H2-18O"}) EXPECT_FALSE(find_isotopologue(other)->is_water());
  EXPECT_EQ(common_name(*find_isotopologue("H2O")), "water");
  EXPECT_EQ(common_name(*find_isotopologue("D2O")), "D2O");
  EXPECT_EQ(common_name(isotopologue_of_masses(1.5, 16.0, 1.5)), "custom");
}

// A named molecule's measured zero-point energy; for one given by its masses,
// water's scaled with the lighter end mass (the end atoms carry the motion).
TEST(Isotopologues, ZeroPointEstimateIsTheMeasuredOneOrWatersScaled) {
  EXPECT_EQ(find_isotopologue("H2O")->zero_point_estimate_cm1(), kZeroPointEnergyCm1);
  EXPECT_EQ(find_isotopologue("D2O")->zero_point_estimate_cm1(), find_isotopologue("D2O")->zero_point_cm1);
  const Isotopologue heavy = isotopologue_of_masses(2.0, 16.0, 3.0);
  EXPECT_NEAR(heavy.zero_point_estimate_cm1(), kZeroPointEnergyCm1 * std::sqrt(1.00782503207 / 2.0), 1e-9);
  // Within a few per cent of D2O's measured value for masses close to D2O's (the
  // harmonic estimate misses the anharmonicity that the isotopes do not share).
  const Isotopologue near_d2o = isotopologue_of_masses(2.0141, 15.9949, 2.0141);
  EXPECT_NEAR(near_d2o.zero_point_estimate_cm1(), find_isotopologue("D2O")->zero_point_cm1, 0.05 * 3387.2);
}

}  // namespace
}  // namespace wexla::rovib
