/*
 * Splits a run into blocks and groups at construction, from sizes alone, and builds the costly
 * parts only when asked. op() and shared_basis() fill one Built entry per block, pulling in the
 * radial grids, angular bases or half-grid basis that the blocks share, and release() empties an
 * entry again. The caches are filled without locks, so calls that may build must not overlap.
 */
#include "problem/problem.h"

#include <algorithm>
#include <cassert>
#include <utility>

#include "problem/checks.h"
#include "rovib/angular_blocks.h"
#include "rovib/block_hamiltonian.h"
#include "rovib/potential.h"
#include "rovib/radau_grids.h"
#include "rovib/rotational_hamiltonian.h"
#include "rovib/well.h"

namespace wexla::problem {
namespace {

// angheg's parity flag of a block of parity +1 or -1 (angular_blocks.h: the
// block's parity is (-1)^(J + kmin), kmin = 0 when J + p is even).
int parity_flag(int parity) { return parity > 0 ? 0 : 1; }

// Fills in every size and flag that later steps rely on, with block 0 first whatever the J list
// holds.
std::vector<Block> make_blocks(const Definition& d, Kind kind) {
  const rovib::MoleculeGrid& g = d.grid;
  const int nr = g.basis.nr, nx = g.basis.nx;
  switch (kind) {
    case Kind::half_grids:
      // Pairs of radial points with and without the diagonal: nr = 4 and nx = 10 give 100 for A1
      // and 60 for B2, together the 160 points of the full grid.
      return {{{0, 1, rovib::Block::a1}, 1, nx * nr * (nr + 1) / 2, true, 0},
              {{0, 1, rovib::Block::b2}, 2, nx * nr * (nr - 1) / 2, true, 0}};
    case Kind::full_grid: return {{{0, 1, rovib::Block::a_prime}, 1, nr * g.nr2 * nx, true, 0}};
    case Kind::rotational: break;
  }
  const bool zero = std::find(d.js.begin(), d.js.end(), 0) != d.js.end();
  std::vector<BlockKey> keys = {{0, 1, std::nullopt}};
  for (const int j : d.js) {
    // J = 0 is already there as block 0, so the list {0, 2} gives (0, +), (2, +), (2, -).
    if (j == 0) continue;
    keys.push_back({j, 1, std::nullopt});
    keys.push_back({j, -1, std::nullopt});
  }
  std::vector<Block> blocks;
  for (std::size_t b = 0; b < keys.size(); ++b) {
    Block block;
    block.key = keys[b];
    block.seed = b + 1;
    block.listed = b > 0 || zero;
    // For J = 2, parity + gives 2 + 0, even, so kmin = 0 and three projections; parity - gives 2 +
    // 1, odd, so kmin = 1 and two.
    block.kmin = (keys[b].j + parity_flag(keys[b].parity)) % 2 == 0 ? 0 : 1;
    // projections() reads key.j and kmin, so both must be set before this line.
    block.dim = block.projections() * nr * g.nr2 * nx;
    block.method = method_of(kind, block.key.j);
    blocks.push_back(block);
  }
  return blocks;
}

// Block 0 with the direct blocks, then each J's filtered blocks.
std::vector<Group> make_groups(const std::vector<Block>& blocks) {
  // Block 0 has J = 0 and is thus always direct, so it opens the first group and the loop starts
  // at block 1.
  std::vector<Group> groups = {{0, 1, Method::direct}};
  for (std::size_t b = 1; b < blocks.size(); ++b) {
    Group& last = groups.back();
    const Block& block = blocks[b];
    // The J list {0, 7, 8, 9} gives blocks 0 to 2 as the direct group, then blocks 3 and 4 for J =
    // 8 and blocks 5 and 6 for J = 9. Only neighbours are compared, which is enough because the J
    // ascend.
    const bool joins =
        block.method == last.method && (block.method == Method::direct || blocks[b - 1].key.j == block.key.j);
    if (joins) {
      ++last.count;
    } else {
      groups.push_back({static_cast<int>(b), 1, block.method});
    }
  }
  return groups;
}

// Has to happen before the blocks are made, since their dimensions use nr2.
Definition normalised(Definition d) {
  if (d.molecule.symmetric()) d.grid.nr2 = d.grid.basis.nr;
  return d;
}

}  // namespace

Method method_of(Kind kind, int j) {
  return kind == Kind::rotational && j >= kFilteredFromJ ? Method::filtered : Method::direct;
}

Kind kind_of(const Definition& d) {
  // Any J list makes the run rotational, even one that holds only 0.
  if (!d.js.empty()) return Kind::rotational;
  return d.molecule.symmetric() ? Kind::half_grids : Kind::full_grid;
}

std::string block_text(const BlockKey& key) {
  if (key.exchange) return rovib::block_name(*key.exchange);
  return "J = " + std::to_string(key.j) + ", parity " + (key.parity > 0 ? "+" : "-");
}

double expected_levels(const rovib::Isotopologue& m, const Block& block, double limit_cm1) {
  if (!block.listed) return 0.0;
  const rovib::LevelCount e =
      rovib::expected_levels(limit_cm1, rovib::frequency_scale_of(m.zero_point_cm1, m.m1, m.m3));
  // A key without an exchange character marks a rotational block. The floor applies before the
  // product: 0.4 expected levels at three projections count as 3, not 1.2.
  if (!block.key.exchange) return std::max(1.0, e.a1 + e.b2) * block.projections();
  switch (*block.key.exchange) {
    case rovib::Block::a1: return e.a1;
    case rovib::Block::b2: return e.b2;
    case rovib::Block::a_prime: break;
  }
  return e.a1 + e.b2;
}

double work_estimate(const rovib::Isotopologue& m, const Block& block, double limit_cm1) {
  // A block run for the limit only expects no levels, yet solving it still costs time. Marking a
  // copy as listed gives it a real share of the work.
  Block listed = block;
  listed.listed = true;
  return std::max(1.0, expected_levels(m, listed, limit_cm1)) * block.dim;
}

// Members are destroyed in reverse order, so the operator goes before the basis it was built from.
struct Problem::Built {
  std::shared_ptr<const rovib::RotationalBasis> basis;  // full grid, rotational
  std::unique_ptr<lanczos::BlockOperator> op;
};

// Each member is initialised from those before it, so their order in the class declaration must
// stay: definition, kind, masses, blocks, groups.
Problem::Problem(Definition definition)
    : definition_(normalised(std::move(definition))), kind_(kind_of(definition_)),
      masses_(definition_.molecule.masses()), blocks_(make_blocks(definition_, kind_)), groups_(make_groups(blocks_)) {
  built_.resize(blocks_.size());
}

// Defined here because destroying the unique_ptr<Built> entries needs the complete type, which
// only this file has.
Problem::~Problem() = default;

double Problem::storage_bytes() const {
  const rovib::MoleculeGrid& g = definition_.grid;
  // The cast comes first so that the product is formed in double and cannot overflow an int.
  if (!rotational()) return 6 * (static_cast<double>(g.basis.nr) * g.nr2 * g.basis.nx) * sizeof(double);
  double bytes = 0;
  // Rounds up to a multiple of 8: nx = 21 gives 24.
  const int padded = (g.basis.nx + 7) / 8 * 8;
  for (const Block& b : blocks_) {
    bytes += static_cast<double>(
        rovib::rotational_storage_bytes(g.basis.nr, g.nr2, padded, b.key.j, parity_flag(b.key.parity)));
  }
  return bytes;
}

const rovib::Basis& Problem::half_basis() {
  assert(kind_ == Kind::half_grids);
  if (!half_basis_) {
    build_grids(definition_, [&] { half_basis_ = std::make_unique<rovib::Basis>(definition_.grid.basis, masses_); });
  }
  return *half_basis_;
}

const rovib::RotationalBasis& Problem::rotational_basis(int b) { return *shared_basis(b); }

std::shared_ptr<const rovib::RotationalBasis> Problem::shared_basis(int b) {
  assert(kind_ != Kind::half_grids);
  std::unique_ptr<Built>& built = built_[static_cast<std::size_t>(b)];
  if (!built) built = std::make_unique<Built>();
  if (!built->basis) {
    const Block& block = blocks_[static_cast<std::size_t>(b)];
    const rovib::MoleculeGrid& g = definition_.grid;
    const rovib::RadauGrids& grids = radial_grids();
    if (!angular_) {
      // The last J is the largest because the list ascends, so one set of bases serves every
      // block. A full-grid run has an empty list and needs only order 0.
      const int top = definition_.js.empty() ? 0 : definition_.js.back();
      angular_ = std::make_unique<ProjectionBases>(g.basis.nx, top);
    }
    built->basis = std::make_shared<const rovib::RotationalBasis>(
        grids.r1, grids.r2, masses_, rovib::angular_blocks(*angular_, block.key.j, parity_flag(block.key.parity)),
        rovib::radau_surface(masses_), g.basis.ceiling);
  }
  return built->basis;
}

const rovib::RadauGrids& Problem::radial_grids() {
  assert(kind_ != Kind::half_grids);
  const rovib::MoleculeGrid& g = definition_.grid;
  if (!grids_) {
    build_grids(definition_, [&] { grids_ = rovib::optimized_radau_grids(masses_, g.r1(), g.r2(), g.basis.ceiling); });
  }
  return *grids_;
}

// References from op(b) and rotational_basis(b) must not be used after this, unless a shared_basis
// pointer still holds the basis. The grids and angular bases shared by the blocks stay.
void Problem::release(int b) { built_[static_cast<std::size_t>(b)].reset(); }

lanczos::BlockOperator& Problem::op(int b) {
  std::unique_ptr<Built>& built = built_[static_cast<std::size_t>(b)];
  if (built && built->op) return *built->op;
  if (kind_ == Kind::half_grids) {
    const rovib::Basis& basis = half_basis();
    if (!built) built = std::make_unique<Built>();
    built->op = std::make_unique<rovib::BlockHamiltonian>(basis, *blocks_[static_cast<std::size_t>(b)].key.exchange);
  } else {
    // This call also creates the block's Built entry if it is missing. `built` refers to that same
    // slot, so the next line can use it without a check.
    const rovib::RotationalBasis& basis = rotational_basis(b);
    built->op = std::make_unique<rovib::RotationalHamiltonian>(basis);
  }
  return *built->op;
}

void Problem::to_full_grid(int b, std::span<const double> vector, std::span<double> full) {
  const Block& block = blocks_[static_cast<std::size_t>(b)];
  // For a rotational block of two projections, `full` holds two product grids.
  assert(full.size() == static_cast<std::size_t>(block.projections()) * product_grid().size());
  if (kind_ == Kind::half_grids) {
    half_basis().unpack(*block.key.exchange, vector, full);
  } else {
    std::copy(vector.begin(), vector.end(), full.begin());
  }
}

std::vector<lanczos::Block> Problem::solver_blocks(const Group& group) {
  std::vector<lanczos::Block> out;
  for (int b = group.first; b < group.end(); ++b) {
    const Block& block = blocks_[static_cast<std::size_t>(b)];
    // The entry points to an operator the problem owns, so it is valid only until release(b).
    out.push_back({&op(b), block.seed, !block.listed});
  }
  return out;
}

}  // namespace wexla::problem
