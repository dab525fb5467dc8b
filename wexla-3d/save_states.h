#pragma once
// --save-states DIR: the grid, the pieces of the Hamiltonian and the
// eigenvectors of the reported levels for a user's own analysis, as NumPy
// .npy files (output/npy.h) with an index, index.json. Every array is
// little-endian '<f8' in C order unless said otherwise; a matrix's element
// [a, b] is its row a, column b.
//
// The half grids (J = 0, equal end masses), whose pair functions carry the
// exchange symmetry:
//   radial_points.npy     (nr,) the radial points r_i, bohr, the same for R1 and R2
//   radial_weights.npy    (nr,) their quadrature weights, bohr
//   angular_points.npy    (nx,) x_k = cos of the Radau angle, ascending
//   angular_weights.npy   (nx,) their Gauss-Legendre weights (summing to 2)
//   A1_pairs.npy          (pairs, 2) '<i8': the radial index pair (i, j) of
//   B2_pairs.npy          each block function, 0-based, i >= j (A1), i > j (B2)
//   A1_vectors.npy        (levels, pairs, nx): element [n, p, k] is the
//   B2_vectors.npy        coefficient of the block's n-th level on |i i k>
//                         (i = j) or (|i j k> +- |j i k>)/sqrt(2) (i > j; + A1,
//                         - B2), (i, j) row p of the pairs
// On the full grid a level's coefficient c(i, j, k) is v[n, p, k] for i = j,
// v[n, p, k]/sqrt(2) at (i, j, k) and +-v[n, p, k]/sqrt(2) at (j, i, k):
// c^2 is the probability of the point, expectation values and matrix
// elements are sums over the points, and the wavefunction's value there is
// c/sqrt(w_i w_j w_k). The index: the run, the layout in words, the blocks
// and one entry per level (number, energies, symmetry, label, its file and
// row).
//
// The blocks' own bases (--J, and J = 0 of a molecule without exchange
// symmetry, its one block on the full grid), rovib/rotational_basis.h: block
// (J, parity) holds the projections k = kmin .. J, each on R1 x R2 x its own
// n angular points.
//   radial_points.npy, radial_weights.npy, radial_kinetic.npy, radial_g.npy
//       with equal end masses, one radial grid for R1 and R2: (nr,) points
//       (bohr), (nr,) quadrature weights (bohr), (nr, nr) the kinetic matrix
//       -1/(2m) d^2/dR^2 (hartree), (nr,) g = 1/(2 m R^2) (hartree);
//   R1_points.npy ... R1_g.npy, R2_points.npy ... R2_g.npy
//       the same for each distance when the end masses differ (R1 with m1,
//       nr1 points; R2 with m3, nr2 points);
//   angular_points_kKK.npy   (n,) block k's points x, ascending
//   angular_weights_kKK.npy  (n,) their weights (angular/point_weights.h: a
//                            point function's value at its point is
//                            1/sqrt(w)), summing to 2 for k = 0
//   angular_kinetic_kKK.npy  (n, n) block k's angular kinetic matrix t_k
//   potential_kKK.npy        (nr1, nr2, n) the capped potential V_k (hartree)
//       for every k of the saved blocks (0 .. the largest J), KK two digits or
//       more; none of these depends on J;
//   JJJ_plus_vectors.npy     (levels, J - kmin + 1, nr1, nr2, n): element
//   JJJ_minus_vectors.npy    [n, k - kmin, i, j, a] the coefficient of the
//       block's n-th level on |k> |R1_i> |R2_j> |x_a of block k>, the levels
//       ascending in energy (the order of the table's rows), each normalised;
//       JJ two digits or more;
//   JJJ_plus_up.npy          (J - kmin, n, n): [m] the coupling up(kmin + m)
//   JJJ_plus_down.npy        of block k + 1 with block k, and [m] down(kmin +
//       m + 1) of block k with block k + 1 (rovib/angular_blocks.h; down is up
//       transposed to rounding); (0, n, n) for a block of one projection.
// The Hamiltonian of a block from them (rovib/rotational_hamiltonian.h), on
// the wavefunction times R1 R2, in hartree:
//   (H c)_k = T1 c_k + T2 c_k + (g1 + g2) t_k c_k + (V_k + g2 (J(J+1) - 2k^2)) c_k
//             - g2 up(k-1) c_{k-1} - g2 down(k+1) c_{k+1},
// T1 acting on the R1 index, T2 on R2, t_k and the couplings on the angular
// index, g1 and g2 multiplying along R1 and R2. c^2 is the probability of a
// point of block k; the value there of the block-k part of the wavefunction
// (times R1 R2, in the body frame of rovib/rotational_basis.h) is
// c/sqrt(w1_i w2_j w_a). The index: the run (molecule, grid, J, limit, the
// ground level, cm-1 per hartree), the layout and the Hamiltonian in words,
// every file by its role ("files", "angular" by k, "blocks" with J, parity,
// kmin, levels and shape), and "states": one entry per level in the order of
// the states file (--states), its id there, its block, file and row, J,
// parity, symmetry, spin, parent, Ka Kc, energies, bound, uncertainty and
// label flags.
//
// The folder is the earlier run's or this one's, whole. The file names a run
// writes follow from its problem alone (blocks, projections, molecule),
// before any work: every other output of the run is checked against every one
// of them (outputs.h). Each file is written under a temporary name beside its
// final one (common/output_file.h) and completed holding no descriptor; once
// the run is done, the index is written and the whole set is moved into
// place as one group, the index last (commit_together). A run that ends
// before (a write that fails, a size limit, a signal) moves nothing in: its
// message says so, and the folder is as it was. A move that fails puts the
// files moved before it back, the index never moved, and says so.
// Files of the earlier run that this one does not write (another J list,
// another layout) are removed once the new set is in place, so that what the
// folder holds is what its index names: exactly the .npy files the earlier
// index.json of this program named, never a file the index did not name
// (the user's own files stay), never another output of this run. Removal
// that fails leaves the file, which the new index does not name.
//
// Memory: a consumer of the run's finished blocks (problem/finished_block.h):
// each block's files are written when the run hands the block over (its
// vectors one level at a time, from the run's own storage); nothing of a
// block is kept after it, so the folder needs no memory beyond the one
// block's vectors that the run holds anyway.
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "common/output_file.h"
#include "problem/finished_block.h"
#include "problem/problem.h"
#include "problem/table.h"

namespace wexla::app3d {

class StatesFolder final : public problem::BlockConsumer {
public:
  // The files of a run of `problem` in `dir` (nothing built, nothing touched);
  // `others`, the run's other outputs, are never removed from the folder.
  StatesFolder(std::string dir, problem::Problem& problem, std::vector<std::string> others);
  ~StatesFolder() override;
  StatesFolder(const StatesFolder&) = delete;
  StatesFolder& operator=(const StatesFolder&) = delete;

  // Every file the run writes, "DIR/NAME", index.json last.
  const std::vector<std::string>& paths() const { return paths_; }

  // Before any work: creates DIR (and its parents) if missing and checks that
  // each file can be replaced (common/output_file.h's checks, every earlier
  // file left as it was), so that a folder or a file that cannot be written
  // ends the run before any work (io_error naming the folder or the file).
  void prepare();

  // A block of the problem is finished: its files (and the grid's and its
  // projections' the first time they come) are written under temporary
  // names, its levels in the order given (ascending energy, the rows'
  // columns). Blocks come in the problem's order; a block for the limit only
  // writes nothing.
  void on_block(const problem::FinishedBlock& block) override;

  // After the run: the index from `table`, then every file moved into place
  // together, the index last; then the earlier run's files that this run
  // does not write are removed, except those that are one of the run's other
  // outputs or a standard stream.
  void on_end(const problem::Table& table) override;

private:
  OutputFile& open(const std::string& name);
  void write_half(const problem::FinishedBlock& block);
  void write_blocks(const problem::FinishedBlock& block);
  void write_half_index(const problem::Table& table, OutputFile& index) const;
  void write_blocks_index(const problem::Table& table, OutputFile& index) const;

  std::string dir_;
  problem::Problem& problem_;
  std::vector<std::string> others_;
  bool half_ = false;       // the half grids' layout
  bool one_radial_ = true;  // one radial grid for R1 and R2
  std::vector<std::string> names_, paths_;
  std::vector<int> block_levels_;   // per problem block: levels written (-1: not saved)
  std::vector<bool> angular_done_;  // per projection k of the blocks' layout: its files written
  bool grid_written_ = false;
  std::vector<std::unique_ptr<OutputFile>> files_;  // completed, waiting to be moved
};

// The file names of the blocks' layout: "J07_plus_vectors.npy" of (7, +),
// "angular_points_k07.npy" of k = 7.
std::string block_file(const problem::BlockKey& key, const char* what);
std::string projection_file(const char* what, int k);

}  // namespace wexla::app3d
