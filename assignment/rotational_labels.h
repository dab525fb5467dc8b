#pragma once
// The labels of a rotating molecule's levels, block by block (J, parity),
// with marks that say which physical rule a label fails; for a molecule with
// two equal end atoms also each level's exchange class from its vector.
//
// Per run, once (RotationalLabeller's constructor; it calls gsleg, so one at
// a time): the J = 0 stretch states of the full radial grid (as the J = 0
// labels keep them), the J = 0 bend states of each in the J = 0 angular basis,
// the order bases of the angular functions and the quadrature rule of each J.
//
// Per block (label(); blocks may be labelled side by side on distinct threads,
// each with its own Hamiltonian and team):
//   1. Exchange classes (symmetric molecules): classify_exchange
//      (exchange_classes.h) on the block's levels with the exchange operator
//      of its basis: the sign of <P12> is the level's class, and the vectors
//      of near-degenerate mixtures come back rotated into the classes (a
//      merged pair split in two); |<P12>| below kExchangeMin marks
//      "exchange", and a block with such a level is labelled as one class,
//      each level's class then its label's (the exchange of a basis far from
//      closed under it decides nothing). A molecule without exchange symmetry
//      has one class.
//   2. Parents. J = 0: the J = 0 rule (rotation.h, assign_rotational_labels),
//      so that the J = 0 labels stay those of the J = 0 program. J >= 1: the
//      weights of each level on the J = 0 products (s, b) in the frame that
//      turns with the bend (bend_frame.h), the products of label_levels'
//      window (E0 = K_s + eps_b(s) of J = 0 up to the J = 0 ground + limit +
//      kWindowAboveCm1, widened in ascending E0 until each class has places
//      for its levels); then, for each exchange class separately,
//      label_by_weights with each product's capacity its count of rotational
//      labels in that class: the pairs (Ka, Kc) of J with (-1)^Kc the block's
//      parity and (-1)^(v3 + Ka + Kc) the class (all pairs of the parity
//      without exchange symmetry). The marks weight, mixed, resolved,
//      stretch and leftover of projection.h then speak of the density's own
//      vibrational content.
//   3. J_KaKc: within (parent, class) the levels in ascending energy take
//      that class's pairs in ascending Ka - Kc, the order of an asymmetric
//      top's levels of one J.
//
// Per run, after every block (check_labels), for each J and parent, with the
// energies of the levels:
//   exchange   (-1)^(v3 + Ka + Kc) differs from the level's class
//   stack      a label (Ka, Kc) twice; two levels whose term values invert
//              the order of Ka - Kc by more than kOrderToleranceCm1; a pair
//              of J left without a level while a level of larger Ka - Kc lies
//              more than kOrderToleranceCm1 below the limit (the top's order
//              puts the missing one below the limit too): every level of the
//              parent's (parity, class) stack that lacks the pair is marked
//   doublet    two levels adjacent in energy, each closer to the other than
//              kDoubletRatio times its distance to its other neighbour (a K
//              doublet by the energies), whose labels are not a K doublet
//              (one Ka and Kc one apart, or one Kc and Ka one apart)
//   displaced  (with the band origins, the labelled J = 0 levels up to the
//              limit) the level lies below its parent's J = 0 level, or its
//              parent has none up to the limit
// Every mark is added to the level's label reasons; count_marks gives the
// count per J and reason.
//
// Energies in hartree. Deterministic: the same bits for any thread count.
#include <array>
#include <span>
#include <string>
#include <vector>

#include "angular/gauss_legendre.h"
#include "angular/projection_bases.h"
#include "assignment/exchange_classes.h"
#include "assignment/rotation.h"
#include "lanczos/block_operator.h"
#include "parallel/thread_team.h"
#include "rovib/rotational_basis.h"

namespace wexla::assignment {

inline constexpr double kExchangeMin = 0.9;         // least |<P12>| of a decided exchange class
inline constexpr double kOrderToleranceCm1 = 1.0;   // inversions of the top's order allowed (K doublets)
inline constexpr double kDoubletRatio = 0.1;        // a doublet: at most this of the distance to the next level
inline constexpr double kExchangeClusterCm1 = 1.0;  // levels this close form one cluster for the exchange
// The largest residual of a rotated vector kept. The images P v of a basis
// not quite closed under the exchange carry a little of the grid's highest
// functions, which the residual weighs with their energy: on the default
// grid at J = 20 the rotated vectors of merged pairs have residuals of 0.6 to
// 13 cm-1 (their Rayleigh quotients, second order in them, move by 1e-3 cm-1
// at most), the directions that are no level 1e4 cm-1 and more.
inline constexpr double kTreatedResidualCm1 = 50.0;

struct RotationalRunSetup {
  int n = 30;                     // angular points per projection
  std::span<const int> js;        // the J of the run
  double reference = 0;           // the J = 0 ground level, hartree
  double limit = 0;               // the run's limit above it, hartree
  bool exchange_symmetry = true;  // two equal end atoms (one radial grid for both distances)
  double frame_factor = 0.5;      // bend_frame_factor of the molecule
};

struct LabelledLevel {
  int j = 0;
  int parity = 1;
  int source = 0;     // the block's given level it comes from
  double energy = 0;  // hartree
  double bound = 0;
  std::vector<double> vector;  // rotated (a treated exchange cluster); empty: the given one
  int exchange = 0;            // the wavefunction's class, +1 or -1; 0 without exchange symmetry
  double exchange_value = 0;   // <P12>
  RotationalLabel label;
};

// The J = 0 level of a parent: a band origin.
struct BandOrigin {
  Quanta parent;
  double energy = 0;  // hartree
};

class RotationalLabeller {
public:
  // stretch: the J = 0 stretch states of the full radial grid (points
  // i n2 + j), kept by the labeller (it must outlive it); j0: the J = 0 block
  // (k = 0 alone, n points), read by the constructor only.
  RotationalLabeller(const StretchSet& stretch, const RotationalBlock& j0, const RotationalRunSetup& setup);

  // The levels of one block of `basis` (J of the run), ascending energy, with
  // the block's Hamiltonian (for a treated exchange cluster) on `team`.
  std::vector<LabelledLevel> label(const rovib::RotationalBasis& basis, std::span<const BlockLevel> levels,
                                   lanczos::BlockOperator& hamiltonian, parallel::ThreadTeam& team) const;

  const ProjectionBases& bases() const { return bases_; }
  const QuadratureRule& rule(int J) const;

private:
  const StretchSet& stretch_;
  RotationalRunSetup setup_;
  ProjectionBases bases_;
  std::vector<int> js_;
  std::vector<QuadratureRule> rules_;  // per J of js_
  BendSet bend0_;                      // the J = 0 bend states of every stretch state
};

// Step 3 on the levels of one block (J, parity) whose parents and exchange
// classes are set: Ka and Kc of each, by rank within (parent, class) in
// ascending energy (the class's last pair repeated past its count; no pair in
// the class: leftover, 0 0).
void assign_pairs(std::span<LabelledLevel> block);

// The checks above on the levels of a run (any order, every block of each J
// present), marks added. origins empty: no "displaced" check; `top` the
// run's limit as an energy (the J = 0 ground + limit), hartree.
void check_labels(std::span<LabelledLevel> levels, std::span<const BandOrigin> origins, double top);

// The uncertain levels of each J by reason: per J of the levels (ascending),
// the levels marked and the count of each reason of kReasons.
struct MarkCount {
  int j = 0;
  int levels = 0;
  int uncertain = 0;
  std::array<int, std::size(kReasons)> by_reason{};
};
std::vector<MarkCount> count_marks(std::span<const LabelledLevel> levels);

// J_KaKc as text: "5_05", with commas once Ka or Kc exceeds 9: "20_0,20".
std::string rotational_label_text(int j, int ka, int kc);

}  // namespace wexla::assignment
