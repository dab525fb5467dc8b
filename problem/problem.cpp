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

std::vector<Block> make_blocks(const Definition& d, Kind kind) {
  const rovib::MoleculeGrid& g = d.grid;
  const int nr = g.basis.nr, nx = g.basis.nx;
  switch (kind) {
    case Kind::half_grids:
      return {{{0, 1, rovib::Block::a1}, 1, nx * nr * (nr + 1) / 2, true, 0},
              {{0, 1, rovib::Block::b2}, 2, nx * nr * (nr - 1) / 2, true, 0}};
    case Kind::full_grid: return {{{0, 1, rovib::Block::a_prime}, 1, nr * g.nr2 * nx, true, 0}};
    case Kind::rotational: break;
  }
  const bool zero = std::find(d.js.begin(), d.js.end(), 0) != d.js.end();
  std::vector<BlockKey> keys = {{0, 1, std::nullopt}};
  for (const int j : d.js) {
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
    block.kmin = (keys[b].j + parity_flag(keys[b].parity)) % 2 == 0 ? 0 : 1;
    block.dim = block.projections() * nr * g.nr2 * nx;
    blocks.push_back(block);
  }
  return blocks;
}

Definition normalised(Definition d) {
  if (d.molecule.symmetric()) d.grid.nr2 = d.grid.basis.nr;
  return d;
}

}  // namespace

Kind kind_of(const Definition& d) {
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
  if (!block.key.exchange) return std::max(1.0, e.a1 + e.b2) * block.projections();
  switch (*block.key.exchange) {
    case rovib::Block::a1: return e.a1;
    case rovib::Block::b2: return e.b2;
    case rovib::Block::a_prime: break;
  }
  return e.a1 + e.b2;
}

struct Problem::Built {
  std::unique_ptr<rovib::RotationalBasis> basis;  // full grid, rotational
  std::unique_ptr<lanczos::BlockOperator> op;
};

Problem::Problem(Definition definition)
    : definition_(normalised(std::move(definition))), kind_(kind_of(definition_)),
      masses_(definition_.molecule.masses()), blocks_(make_blocks(definition_, kind_)) {
  built_.resize(blocks_.size());
}

Problem::~Problem() = default;

double Problem::storage_bytes() const {
  const rovib::MoleculeGrid& g = definition_.grid;
  if (!rotational()) return 6 * (static_cast<double>(g.basis.nr) * g.nr2 * g.basis.nx) * sizeof(double);
  double bytes = 0;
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

const rovib::RotationalBasis& Problem::rotational_basis(int b) {
  assert(kind_ != Kind::half_grids);
  std::unique_ptr<Built>& built = built_[static_cast<std::size_t>(b)];
  if (!built) built = std::make_unique<Built>();
  if (!built->basis) {
    const Block& block = blocks_[static_cast<std::size_t>(b)];
    const rovib::MoleculeGrid& g = definition_.grid;
    if (!grids_) {
      build_grids(definition_,
                  [&] { grids_ = rovib::optimized_radau_grids(masses_, g.r1(), g.r2(), g.basis.ceiling); });
    }
    if (!angular_) {
      const int top = definition_.js.empty() ? 0 : definition_.js.back();
      angular_ = std::make_unique<ProjectionBases>(g.basis.nx, top);
    }
    built->basis = std::make_unique<rovib::RotationalBasis>(
        grids_->r1, grids_->r2, masses_, rovib::angular_blocks(*angular_, block.key.j, parity_flag(block.key.parity)),
        rovib::radau_surface(masses_), g.basis.ceiling);
  }
  return *built->basis;
}

lanczos::BlockOperator& Problem::op(int b) {
  std::unique_ptr<Built>& built = built_[static_cast<std::size_t>(b)];
  if (built && built->op) return *built->op;
  if (kind_ == Kind::half_grids) {
    const rovib::Basis& basis = half_basis();
    if (!built) built = std::make_unique<Built>();
    built->op = std::make_unique<rovib::BlockHamiltonian>(basis, *blocks_[static_cast<std::size_t>(b)].key.exchange);
  } else {
    const rovib::RotationalBasis& basis = rotational_basis(b);
    built->op = std::make_unique<rovib::RotationalHamiltonian>(basis);
  }
  return *built->op;
}

void Problem::to_full_grid(int b, std::span<const double> vector, std::span<double> full) {
  const Block& block = blocks_[static_cast<std::size_t>(b)];
  assert(full.size() == static_cast<std::size_t>(block.projections()) * product_grid().size());
  if (kind_ == Kind::half_grids) {
    half_basis().unpack(*block.key.exchange, vector, full);
  } else {
    std::copy(vector.begin(), vector.end(), full.begin());
  }
}

std::vector<lanczos::Block> Problem::solver_blocks() {
  std::vector<lanczos::Block> out;
  for (std::size_t b = 0; b < blocks_.size(); ++b)
    out.push_back({&op(static_cast<int>(b)), blocks_[b].seed, !blocks_[b].listed});
  return out;
}

}  // namespace wexla::problem
