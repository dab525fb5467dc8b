/*
 * Solves the rovibrational levels of a list of J and labels them. The J list becomes block keys,
 * and for each key a basis, an operator and a solver block are built at the same index, which ties
 * the solver's results back to the keys. After one solve over all blocks, the levels are grouped
 * by block, labelled side by side against a common set of stretch states, and merged back in the
 * solver's order. The first block must be (J = 0, +), since the stretch states are built on its
 * basis.
 */
#include "wexla-3d/rotation_run.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

#include "assignment/projection.h"
#include "assignment/zero_order.h"
#include "common/fatal.h"
#include "parallel/side_by_side.h"
#include "potential/bdata.h"
#include "rovib/isotopologues.h"
#include "rovib/masses.h"
#include "rovib/potential.h"
#include "rovib/radau_grids.h"
#include "rovib/rotational_basis.h"
#include "rovib/rotational_hamiltonian.h"
#include "wexla-3d/molecule_run.h"
#include "wexla-3d/solve.h"

namespace wexla::app3d {
namespace {

// angheg's parity flag of a block of parity +1 or -1 (angular_blocks.h: the
// block's parity is (-1)^(J + kmin), kmin = 0 when J + p is even).
int parity_flag(int parity) { return parity > 0 ? 0 : 1; }

assignment::RotationalBlock label_block(const rovib::RotationalBasis& b) {
  assignment::RotationalBlock out;
  out.j = b.J();
  out.kmin = b.kmin();
  out.r1 = {b.r1(), b.t1(), b.g1()};
  out.r2 = {b.r2(), b.t2(), b.g2()};
  for (int k = b.kmin(); k <= b.J(); ++k) out.blocks.push_back({k, b.n(), b.angular().t(k), b.v(k)});
  return out;
}

// The symmetry, spin and weight of a level of `molecule` from its exchange
// character and parity. With exchange symmetry ortho is the exchange class of
// the larger weight (H2O odd, D2O even).
void set_symmetry(const rovib::Isotopologue& molecule, RotationalLevel& row) {
  // Needs row.parity and row.label filled in beforehand: the exchange character is worked out from
  // the label's v quanta, Ka and Kc, and the weight in turn from that character.
  if (!molecule.symmetric()) {
    row.exchange = 0;
    row.symmetry = row.parity > 0 ? "A'" : "A''";
  } else {
    row.exchange = assignment::exchange_character(row.label.parent.quanta(), row.label.ka, row.label.kc);
    row.symmetry = assignment::c2v_symmetry(row.exchange, row.parity);
  }
  const rovib::NuclearSpin spin = rovib::nuclear_spin(molecule, row.exchange);
  row.weight = spin.weight;
  row.spin = spin.isomer;
}

}  // namespace

std::vector<RotationalBlockKey> rotational_blocks(std::span<const int> js) {
  const bool zero = std::find(js.begin(), js.end(), 0) != js.end();
  // The reference block is put first whether or not 0 is in the list; only its flag changes. The
  // list {0, 2} gives (0, +) listed, (2, +), (2, -); the list {3} gives (0, +) not listed, (3, +),
  // (3, -).
  std::vector<RotationalBlockKey> keys = {{0, 1, zero}};
  for (const int j : js) {
    if (j == 0) continue;
    keys.push_back({j, 1, true});
    keys.push_back({j, -1, true});
  }
  return keys;
}

std::string block_text(int j, int parity) {
  return "J = " + std::to_string(j) + ", parity " + (parity > 0 ? "+" : "-");
}

RotationalRun solve_rotational(const Options& o, lanczos::Settings settings, int threads,
                               const std::function<void(const lanczos::Progress&)>& progress,
                               const std::function<void()>& labelling) {
  const rovib::Masses masses = o.molecule.masses();
  const rovib::RadialParameters radial{o.basis.nr_primitive, o.basis.r_min, o.basis.r_max, o.basis.nr};
  rovib::RadialParameters radial2 = radial;
  // Only the number of points can differ between the two distances. With equal end masses nr2 is
  // ignored, so both axes keep the same parameters.
  if (!o.molecule.symmetric()) radial2.nr = o.nr2;
  const rovib::RadauGrids grids = rovib::optimized_radau_grids(masses, radial, radial2, o.basis.ceiling);
  const rovib::RadauPotential surface = rovib::radau_surface(masses);

  const std::vector<RotationalBlockKey> keys = rotational_blocks(o.rotation_j);
  // Held through unique_ptr so that the addresses stay fixed while the vectors grow: blocks keeps
  // raw pointers to the operators. All three must outlive the solve and the labelling, which reads
  // the bases again.
  std::vector<std::unique_ptr<rovib::RotationalBasis>> bases;
  std::vector<std::unique_ptr<rovib::RotationalHamiltonian>> operators;
  std::vector<lanczos::Block> blocks;
  for (std::size_t b = 0; b < keys.size(); ++b) {
    const RotationalBlockKey& key = keys[b];
    bases.push_back(std::make_unique<rovib::RotationalBasis>(
        grids.r1, grids.r2, masses, rovib::angheg_blocks(key.j, parity_flag(key.parity), o.basis.nx), surface,
        o.basis.ceiling));
    operators.push_back(std::make_unique<rovib::RotationalHamiltonian>(*bases.back()));
    // The seed follows the position in keys, so a change in the order of the blocks changes their
    // start vectors. The last field marks a block that runs as a reference without reporting
    // levels.
    blocks.push_back({operators.back().get(), static_cast<std::uint64_t>(b + 1), !key.listed});
  }

  // The labels are made from the eigenvectors, so they are requested whatever the caller's
  // settings say.
  settings.vectors = true;
  const lanczos::Spectrum spectrum = solve_blocks(blocks, settings, threads, progress);
  if (labelling) labelling();

  RotationalRun run;
  run.ground = spectrum.lowest;
  run.limit = spectrum.limit;
  for (std::size_t b = 0; b < keys.size(); ++b) {
    const lanczos::BlockRun& r = spectrum.runs[b];
    run.runs.push_back({keys[b], blocks[b].op->dim(), r.steps, r.matvecs, r.converged, r.unexplained, r.levels});
  }

  // The J = 0 stretch states of the full radial grid, as the J = 0 labels keep
  // them: of both exchange blocks, or of the J = 0 block's full grid for a
  // molecule without exchange symmetry.
  const double limit = o.limit_cm1 / kAutocm;
  // Relative to the ground level and in hartree, unlike run.limit, which is an absolute energy.
  // The stretch states reach kStretchAboveCm1 beyond the limit of the levels.
  const double above = limit + assignment::kStretchAboveCm1 / kAutocm;
  const assignment::Surface labels_surface = molecule_surface(o.molecule);
  const rovib::RotationalBasis& ground = *bases[0];
  const assignment::RadialAxis axis{ground.r1(), ground.t1(), ground.g1()};
  const assignment::StretchSet stretch =
      o.molecule.symmetric()
          ? assignment::full_grid_stretch_states(
                assignment::symmetric_stretch_states(axis, o.basis.ceiling, labels_surface, above), o.basis.nr)
          : assignment::local_stretch_states({axis,
                                              {ground.r2(), ground.t2(), ground.g2()},
                                              ground.n(),
                                              ground.angular().t(0),
                                              ground.v(0),
                                              ground.ceiling()},
                                             labels_surface, above);

  // Each listed block's levels, in ascending energy, and their labels.
  std::vector<std::vector<int>> members(keys.size());
  // The walk keeps the order of spectrum.levels within each block; the merge below relies on it.
  for (std::size_t l = 0; l < spectrum.levels.size(); ++l)
    members[spectrum.levels[l].block].push_back(static_cast<int>(l));
  std::vector<std::vector<assignment::RotationalLabel>> labels(keys.size());
  // Each task writes only its own element of labels, which was sized beforehand, so the tasks need
  // no lock. A block without levels leaves its element empty.
  parallel::side_by_side(static_cast<int>(keys.size()), threads, [&](int b) {
    if (members[b].empty()) return;
    std::vector<assignment::FullGridLevel> levels;
    for (const int l : members[b]) levels.push_back({spectrum.levels[l].energy, spectrum.levels[l].vector});
    labels[b] = assignment::assign_rotational_labels(label_block(*bases[b]), stretch, levels, spectrum.lowest, limit);
  });

  std::vector<std::size_t> taken(keys.size(), 0);
  for (const lanczos::Level& level : spectrum.levels) {
    const RotationalBlockKey& key = keys[level.block];
    RotationalLevel row;
    row.j = key.j;
    row.parity = key.parity;
    row.energy = level.energy;
    row.bound = level.bound;
    row.copies = level.copies;
    // The n-th level met of a block takes that block's n-th label. Levels from blocks 1, 2, 1 take
    // labels[1][0], labels[2][0] and labels[1][1].
    row.label = labels[level.block][taken[level.block]++];
    set_symmetry(o.molecule, row);
    run.levels.push_back(row);
  }
  return run;
}

}  // namespace wexla::app3d
