// The symmetric basis with a molecule's masses: for water the bits of the
// record's basis, and for D2O the same spectrum as the full-grid J = 0 block
// of the rotational path (the union of its A1 and B2 blocks) on the same grids.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "rovib/block_hamiltonian.h"
#include "rovib/isotopologues.h"
#include "rovib/tests/rotational_support.h"

namespace wexla::rovib {
namespace {

TEST(IsotopologueBasis, WaterThroughItsMassesIsTheRecordsBasisToTheBit) {
  complete_bdata();
  BasisParameters p;
  p.nr = 9;
  p.nr_primitive = 50;
  p.nx = 10;
  const Basis record = test::record_basis(p);
  const Basis molecule(p, find_isotopologue("H2O")->masses());
  EXPECT_EQ(molecule.mass(), record.mass());
  EXPECT_TRUE(test::same_bits(molecule.r(), record.r()));
  EXPECT_TRUE(test::same_bits(molecule.t_r(), record.t_r()));
  EXPECT_TRUE(test::same_bits(molecule.g(), record.g()));
  EXPECT_TRUE(test::same_bits(molecule.v(), record.v()));
}

// D2O (and D2-18O, whose oxygen changes the canonical point): the A1 and B2
// blocks of the symmetric basis together hold every eigenvalue of the full
// grid, which the rotational basis of J = 0 builds independently of the pair
// layout (its own potential evaluation at every point, its own g1 and g2 with
// m1 and m3). The deuterium mass enters g and the kinetic matrices: a basis
// built with the hydrogen mass differs by far more than the tolerance.
TEST(IsotopologueBasis, D2OBlocksTogetherAreTheFullGridJ0Block) {
  complete_bdata();
  for (const char* name : {"D2O", "D2-18O"}) {
    SCOPED_TRACE(name);
    const Masses m = find_isotopologue(name)->masses();
    BasisParameters p;
    p.nr = 7;
    p.nr_primitive = 40;
    p.nx = 8;
    const Basis basis(p, m);
    EXPECT_EQ(basis.mass(), m.m1());
    std::vector<double> blocks;
    for (const Block b : {Block::a1, Block::b2}) {
      BlockHamiltonian h(basis, b);
      const std::vector<double> e = test::eigenvalues(test::dense_matrix(h), h.dim());
      blocks.insert(blocks.end(), e.begin(), e.end());
    }
    std::sort(blocks.begin(), blocks.end());

    const RadialParameters radial{p.nr_primitive, p.r_min, p.r_max, p.nr};
    const RadauGrids grids = optimized_radau_grids(m, radial, radial, p.ceiling);
    ASSERT_TRUE(test::same_bits(grids.r1.points, basis.r()));
    const RotationalBasis full(grids.r1, grids.r2, m, angheg_blocks(0, 0, p.nx), radau_surface(m), p.ceiling);
    const RotationalHamiltonian h(full);
    const std::vector<double> e = test::spectrum(h);
    ASSERT_EQ(e.size(), blocks.size());
    double worst = 0;
    for (std::size_t i = 0; i < e.size(); ++i) worst = std::max(worst, std::fabs(e[i] - blocks[i]) / std::fabs(e[i]));
    EXPECT_LT(worst, 1e-9);
    // The lowest level lies near the molecule's zero-point energy (eight
    // angular points leave it under 250 cm-1 high); with the hydrogen's mass
    // it would lie over 1200 cm-1 higher.
    EXPECT_NEAR(blocks.front() * kAutocm, find_isotopologue(name)->zero_point_cm1, 250.0);
  }
}

}  // namespace
}  // namespace wexla::rovib
