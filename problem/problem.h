#pragma once
// The problem of a run, made once: from the molecule, its grid and the J of
// the run, the list of blocks its Hamiltonian splits into, each solved on its
// own by the Lanczos solver (lanczos/solver.h). Every step of a run (the
// memory estimate, the solve, the labels, the checks, a convergence check on
// an enlarged grid, which is the problem remade on that grid) iterates over
// this one list.
//
// The kind of problem, decided here and nowhere else (kind_of):
//   half_grids  J = 0 with equal end masses (water, D2O, ...): the exchange
//               of the end atoms splits the grid into A1 and B2, the pair
//               functions of one shared rovib::Basis (rovib/basis.h), each
//               block's operator a rovib::BlockHamiltonian;
//   full_grid   J = 0 with unequal end masses (HDO): one block A' on the full
//               R1 x R2 x x grid, the J = 0 block of rovib::RotationalBasis
//               (each distance its own grid), operator
//               rovib::RotationalHamiltonian;
//   rotational  the J of the list: block 0 the (J = 0, +) block, which holds
//               the J = 0 ground level and fixes the limit (run for the limit
//               only when 0 is not listed), then each listed J ascending, +
//               before - (J = 0 has the + block alone); the projections
//               k = kmin .. J of rovib/angular_blocks.h (kmin = 0 when J + p
//               is even, angheg's parity flag p = 0 for +, 1 for -) on the
//               full grid with nx points per k, operator
//               rovib::RotationalHamiltonian; the angular blocks of every J
//               from one set of projection bases up to the largest J
//               (rovib::angular_blocks).
// Block 0 fixes the limit; block b starts from the seed b + 1.
//
// The method of each block, decided here (method_of): the plain Lanczos
// recursion on the block's Hamiltonian (lanczos/solver.h, "direct") for every
// block of J < kFilteredFromJ, the recursion on a Chebyshev filter of it
// (rovib/filtered_solver.h) from there on. The direct method's levels at
// J <= 7 are those every earlier run of the program printed; beyond, its steps
// grow with the levels of a block (thousands of steps of a vector of some
// 10^5 to 10^6 values, kept for the eigenvectors or made again by a second
// pass), and its copy rule (kMergeTolCm1 of wexla-3d, 1e-4 cm-1) merges the
// pairs of one parity that high J brings within 1e-4 cm-1 of each other (at
// J = 20 the (000) 20_0,20 and 20_1,20, 2.6e-5 cm-1 apart). The filter spreads
// the low levels apart, so its recursion takes about a degree's fewer steps for
// about as many applications of H, keeps that many fewer vectors and merges
// only copies within 1e-6 cm-1; its energies and bounds are measured under H.
//
// The groups (groups()): the blocks solved together, in the block order:
// group 0 holds block 0 and every direct block (one Lanczos solve, block 0
// fixing the limit, the blocks side by side as the solver plans them), then
// one group per J of filtered blocks (its two parities side by side, one
// filter for both, reaching the largest eigenvalue of either). Each group is a
// run of consecutive blocks, so that the blocks are finished in the problem's
// order group by group, and only one group's vectors are held at a time. A
// block's levels depend on its group alone (its method, its J, the limit of
// block 0), not on the other J of the list.
//
// The dimension of every block is known from the sizes alone, before anything
// is built. The bases and operators are built on demand, block by block
// (build), the grids the blocks share with the first block that needs them:
// a run that solves some blocks builds only those. Building needs
// complete_bdata() to have run (the grid builders of dvr/ read the record).
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "angular/projection_bases.h"
#include "common/product_grid.h"
#include "lanczos/block_operator.h"
#include "lanczos/solver.h"
#include "rovib/basis.h"
#include "rovib/block.h"
#include "rovib/isotopologues.h"
#include "rovib/molecule_grid.h"
#include "rovib/rotational_basis.h"

namespace wexla::problem {

struct Definition {
  rovib::Isotopologue molecule = *rovib::find_isotopologue("H2O");
  // The grid; nr2 is taken as grid.basis.nr for a molecule with equal end
  // masses (one radial grid for both distances).
  rovib::MoleculeGrid grid;
  // The J of a rotational run, ascending, each once, 0 .. rovib::kMaxJ;
  // empty: the J = 0 vibrational run.
  std::vector<int> js;
};

enum class Kind { half_grids, full_grid, rotational };
Kind kind_of(const Definition& definition);

struct BlockKey {
  int j = 0;
  int parity = 1;  // +1 or -1
  // A1, B2 (half grids) or A' (full grid); none in a rotational run, whose
  // blocks hold both characters under the exchange.
  std::optional<rovib::Block> exchange;
  friend bool operator==(const BlockKey&, const BlockKey&) = default;
};

// "A1", "B2", "A'" for a block of a J = 0 run; "J = 3, parity -" for a
// rotational block.
std::string block_text(const BlockKey& key);

enum class Method { direct, filtered };

// The first J whose blocks are solved on the filter.
inline constexpr int kFilteredFromJ = 8;

// The method of a block of `kind` and J = j.
Method method_of(Kind kind, int j);

struct Block {
  BlockKey key;
  std::uint64_t seed = 1;  // of the start vector
  int dim = 0;
  bool listed = true;  // false: run for the limit only, no level reported
  int kmin = 0;        // the projections kmin .. J (0 .. 0 at J = 0)
  Method method = Method::direct;
  int projections() const { return key.j - kmin + 1; }
};

// A group of blocks solved together: blocks first .. first + count - 1.
struct Group {
  int first = 0;
  int count = 0;
  Method method = Method::direct;
  int end() const { return first + count; }
};

// The levels expected in `block` of a problem of `molecule` up to
// `limit_cm1` above the lowest (rovib::expected_levels with the molecule's
// frequency scale): A1 and B2 their own count, A' both, a listed rotational
// block both (at least one) times its projections (each vibrational level has
// one rotational level per projection; the rotational energy only lowers the
// count), a block for the limit only none.
double expected_levels(const rovib::Isotopologue& molecule, const Block& block, double limit_cm1);

// The work of solving `block` up to `limit_cm1`, in units that only compare
// blocks of one problem: the levels expected (at least one) times the block's
// dimension, as every level costs some tens of applications of the block's
// Hamiltonian, and an application about the same per vector element for
// either method. For a progress display's time left.
double work_estimate(const rovib::Isotopologue& molecule, const Block& block, double limit_cm1);

class Problem {
public:
  explicit Problem(Definition definition);
  ~Problem();
  Problem(const Problem&) = delete;
  Problem& operator=(const Problem&) = delete;

  const Definition& definition() const { return definition_; }
  const rovib::Isotopologue& molecule() const { return definition_.molecule; }
  const rovib::MoleculeGrid& grid() const { return definition_.grid; }
  Kind kind() const { return kind_; }
  bool rotational() const { return kind_ == Kind::rotational; }
  // Equal end masses: the exchange of the end atoms is a symmetry, and one
  // radial grid serves R1 and R2.
  bool exchange_symmetry() const { return definition_.molecule.symmetric(); }
  const rovib::Masses& masses() const { return masses_; }
  std::span<const Block> blocks() const { return blocks_; }
  std::span<const Group> groups() const { return groups_; }

  // Bytes of the blocks' bases and operators, from the sizes alone. J = 0:
  // six full grids of nr nr2 nx values (the potential, two work grids per
  // block Hamiltonian, a level's vector on the full grid); rotational: each
  // block's rovib::rotational_storage_bytes, with the angular points counted
  // at a multiple of 8 (the widest vectors of any build), so that the
  // estimate is the same for every build.
  double storage_bytes() const;

  // The one product grid R1 x R2 x x of a projection: nr x nr2 x nx.
  ProductGridShape product_grid() const { return definition_.grid.product(); }

  // Block b's operator, built with its basis (and what it shares with the
  // other blocks) the first time it is asked for. One call at a time; the
  // operator lives as long as the problem.
  lanczos::BlockOperator& op(int b);
  // The shared basis of the half grids (kind half_grids), built on first use.
  const rovib::Basis& half_basis();
  // Block b's basis (kinds full_grid and rotational), built on first use;
  // shared with whoever keeps it beyond release(b).
  const rovib::RotationalBasis& rotational_basis(int b);
  std::shared_ptr<const rovib::RotationalBasis> shared_basis(int b);
  // The radial grids of R1 and R2 that every block of those kinds shares
  // (points, kinetic matrices, quadrature weights), built on first use.
  const rovib::RadauGrids& radial_grids();

  // Frees block b's operator and the problem's hold on its basis (a block
  // solved and delivered); asking for them again builds them anew.
  void release(int b);

  // Block b's vector on the full product grid of each of its projections,
  // one after the other (projections() x product_grid().size() values): the
  // pair functions unpacked (rovib::Basis::unpack) for the half grids, the
  // block's own layout otherwise. `full` is overwritten.
  void to_full_grid(int b, std::span<const double> vector, std::span<double> full);

  // The solver's blocks of `group`, each built: operator, seed, limit only.
  std::vector<lanczos::Block> solver_blocks(const Group& group);

private:
  struct Built;
  Definition definition_;
  Kind kind_;
  rovib::Masses masses_;
  std::vector<Block> blocks_;
  std::vector<Group> groups_;
  std::unique_ptr<rovib::Basis> half_basis_;
  std::optional<rovib::RadauGrids> grids_;    // the full grid's radial grids
  std::unique_ptr<ProjectionBases> angular_;  // the angular bases of every order up to the largest J
  std::vector<std::unique_ptr<Built>> built_;
};

}  // namespace wexla::problem
