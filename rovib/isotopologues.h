#pragma once
// The isotopologues of water the programs know by name, and any molecule of
// three given masses (atom 1, the central atom, atom 3, in u).
//
// The surface is a function of the nuclear positions only, the same for every
// isotopologue; the masses change the kinetic energy and the Radau
// coordinates. A molecule with equal end masses has the exchange of atoms 1
// and 3 as a symmetry: its group is C2v(M), its J = 0 levels are A1 or B2.
// With unequal end masses the group is Cs(M): one J = 0 block, every level A'.
//
// Nuclear spin weights (the count of nuclear spin states each rovibrational
// level combines with, as the spin statistics allow):
//   H2O-like (two protons, fermions of spin 1/2): levels even under the
//     exchange 1 (para, the singlet), odd 3 (ortho, the triplet);
//   D2O-like (two deuterons, bosons of spin 1): even 6, odd 3 (of the nine
//     spin states six are symmetric, three antisymmetric);
//   HDO-like (no exchange): 2 x 3 = 6 for every level.
// The oxygen isotopes (16O and 18O spin 0; 17O spin 5/2) multiply every
// weight of a molecule by the same factor and are left out, as usual. A
// molecule given by its masses has no known nuclei: its weights are unknown,
// and said so (spin_statistics). nuclear_spin gives a level's weight and spin
// isomer from its character under the exchange.
#include <span>
#include <string>
#include <string_view>

#include "rovib/masses.h"

namespace wexla::rovib {

struct Isotopologue {
  std::string name;               // "H2O", "HDO", ... or "custom" for --masses
  double m1 = 0, m2 = 0, m3 = 0;  // u: atom 1, the central atom, atom 3
  int weight_even = 0;            // spin weight of the levels even under exchange (every level without it)
  int weight_odd = 0;             // of the odd ones; 0 without exchange symmetry
  bool named = false;             // one of the names below (its weights are known)
  // The lowest J = 0 level on this surface, cm-1 above the minimum (measured
  // on the default grid); 0 when not known (a molecule given by its masses).
  double zero_point_cm1 = 0;

  bool symmetric() const { return m1 == m3; }
  const char* group() const { return symmetric() ? "C2v(M)" : "Cs(M)"; }
  Masses masses() const { return Masses::from_amu(m1, m2, m3); }
  // Water itself: H, 16O, H (the masses of Masses::water()).
  bool is_water() const;
  // The lowest level, cm-1 above the minimum: zero_point_cm1 when known, else
  // water's scaled as its fundamentals are for these masses
  // (frequency_scale_of of well.h: the lighter end mass against hydrogen's).
  double zero_point_estimate_cm1() const;
};

// "water" for water, else the molecule's name: how tables and pictures name it.
std::string common_name(const Isotopologue& molecule);

// The nuclear spin statistics of a molecule: the one source of every level's
// spin weight and isomer and of what the outputs say of them (the table's
// heading and spin column, the JSON, the states file's degeneracy, the
// ladders' legend).
struct SpinStatistics {
  enum class Kind {
    exchange,  // equal end masses of known nuclei: `even` for the levels even
               // under the exchange, `odd` for the odd ones
    single,    // unequal end masses of known nuclei: no exchange, so every
               // spin state goes with every level: one weight, `even`
    unknown,   // a molecule given by its masses: its nuclei are not known,
               // nor their weights (its levels still split by the exchange
               // when the end masses are equal)
  };
  Kind kind = Kind::unknown;
  bool exchange_symmetry = false;  // equal end masses
  int even = 0, odd = 0;

  bool known() const { return kind != Kind::unknown; }
  // The weight of a level whose character under the exchange is `exchange`
  // (+1 even, -1 odd; 0 without exchange symmetry); 0 when not known.
  int weight(int exchange) const;
  // Its spin isomer: "ortho" for the exchange class of the larger weight (H2O
  // odd, D2O even), "para" for the other; "" without exchange symmetry; "?"
  // with exchange symmetry and weights not known.
  const char* isomer(int exchange) const;
  // The exchange class (+1 or -1) of the ortho levels; kind exchange only.
  int ortho_exchange() const { return even > odd ? 1 : -1; }
};
SpinStatistics spin_statistics(const Isotopologue& molecule);

// The molecule's spin weights in words: "even 6, odd 3 under the exchange",
// "6 for every level" (no exchange symmetry), "not known".
std::string spin_weights_text(const Isotopologue& molecule);

// The nuclear spin of a level of `molecule` whose character under the
// exchange of the end atoms is `exchange` (+1 even, -1 odd; 0 for a molecule
// without exchange symmetry): spin_statistics' weight (0 when not known) and
// isomer.
struct NuclearSpin {
  int weight = 0;
  const char* isomer = "";
};
NuclearSpin nuclear_spin(const Isotopologue& molecule, int exchange);

// The named molecules, H2O first: H2O, D2O, HDO (atom 1 = D), H2-17O, H2-18O,
// D2-18O, HD-18O.
std::span<const Isotopologue> named_isotopologues();

// The named molecule of that exact name (case as written), nullptr if none.
const Isotopologue* find_isotopologue(std::string_view name);

// The masses a molecule may have, u: each end atom (1 and 3) in
// kEndMassRange, the central atom in kCentralMassRange. Within them the
// grids of the default bands build, and a grid that does not hold the levels
// is named by the run's checks with the option to enlarge (heavy ends on a
// light centre need more radial points). Beyond them, by a sweep of --masses
// (docs/isotopologues.md): end masses of 0.01 u put the ground level's
// stretch beyond the default radial range, and end masses some 10^8 times
// the central one stop the eigensolver of the potential-optimized grid. A
// factor of 10 or more in hand on either side; ends from muonium (0.11 u) to
// tritium (3.02 u) and the oxygen isotopes lie well inside.
struct MassRange {
  double lo, hi;
  bool contains(double m) const { return m >= lo && m <= hi; }
};
inline constexpr MassRange kEndMassRange = {0.1, 10.0};
inline constexpr MassRange kCentralMassRange = {1.0, 1000.0};

// The molecule of three masses (u, positive and finite: the caller's to
// check): the named one with exactly these masses if there is one, else a
// "custom" molecule with unknown spin weights.
Isotopologue isotopologue_of_masses(double m1, double m2, double m3);

// "H2O, D2O, HDO, ...": the names in their order.
std::string isotopologue_names();

}  // namespace wexla::rovib
